#pragma once
// Window and view signals: moves, resizes, close requests, destruction,
// navigation policy, crashed web processes, and button presses for dragging.
#include "platform/gtk/shell_window.hpp"

namespace quillpad::platform::gtk {

void connect_window_signals(ShellWindow& window);

}  // namespace quillpad::platform::gtk
