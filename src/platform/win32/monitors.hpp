#pragma once
// Monitors as the core sees them: physical pixels (the process is aware of
// each monitor's own scale) with the monitor's scale factor.
#include <windows.h>

#include <optional>

#include "platform/shell.hpp"

namespace quillpad::platform::win32 {

inline constexpr double kBaseDpi = 96.0;

std::optional<MonitorInfo> monitor_of_window(HWND window);
std::optional<MonitorInfo> primary_monitor_info();

// The scale of the monitor a logical point lies on: the first monitor that
// holds the point scaled by its own factor, else the primary's.
double scale_at_logical_point(double x, double y);

}  // namespace quillpad::platform::win32
