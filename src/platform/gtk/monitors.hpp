#pragma once
// Monitor geometry in physical pixels (logical x the monitor's scale).
#include <gtk/gtk.h>

#include <optional>

#include "platform/shell.hpp"

namespace quillpad::platform::gtk {

std::optional<MonitorInfo> monitor_of_window(GtkWindow* window);
std::optional<MonitorInfo> primary_monitor_info();

}  // namespace quillpad::platform::gtk
