#pragma once
// The small pop-up a due reminder opens: one per note, near the bottom-right
// corner of the primary monitor.
#include <optional>
#include <string>

#include "platform/shell.hpp"

namespace quillpad::remind {

struct RemindContext;

inline const std::string kReminderLabelPrefix = "remind-";

std::string reminder_label(const std::string& id);

platform::WindowOptions reminder_window_options(const std::string& id,
                                                const std::optional<platform::MonitorInfo>& primary);

// Rings the note's reminder: brings its open reminder window forward and
// tells it at once, or creates the window and tells it once its page can
// listen. A window that cannot be made is logged and skipped.
void ring(RemindContext& ctx, const std::string& id, bool missed);

// Keeps track of which reminder pages have loaded.
void on_window_event(RemindContext& ctx, const platform::WindowEvent& event);

// Closes the note's reminder window if it is open; failures are dropped.
void close_reminder_window(RemindContext& ctx, const std::string& id);

}  // namespace quillpad::remind
