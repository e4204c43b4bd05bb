#pragma once
// Docking a note to the left, right or top edge of its monitor as a thin
// strip, and unfolding it again.
#include <optional>
#include <string>

#include "platform/shell.hpp"

namespace quillpad::windows {

struct WindowContext;

inline constexpr double kStripThickness = 8;
inline constexpr double kStripLength = 240;
inline constexpr double kCornerGap = 8;
inline constexpr double kEdgeMargin = 24;

struct LogicalRect {
    double x = 0, y = 0, w = 0, h = 0;
};

// Margin in physical pixels: scale x 24 truncated (saturating; NaN gives 0).
int32_t edge_margin(double scale);
// "left", "right", "top" or nothing; first match wins in that order.
std::optional<std::string> choose_edge(platform::PhysicalPosition pos, platform::PhysicalSize size,
                                       const platform::MonitorInfo& monitor, double scale);
// The strip for a window rectangle on a monitor, both in logical pixels.
LogicalRect strip_rect(const std::string& edge, const LogicalRect& window,
                       const LogicalRect& monitor);

// After a settled move: docks at an edge, or undocks away from every edge.
void check_edge(WindowContext& ctx, const std::string& id);
void collapse(WindowContext& ctx, const std::string& id, const std::string& edge,
              const std::optional<LogicalRect>& remembered);
// Commands' bodies.
void expand_note(WindowContext& ctx, const std::string& id);
void recollapse_note(WindowContext& ctx, const std::string& id);

}  // namespace quillpad::windows
