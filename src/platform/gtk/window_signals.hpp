#pragma once
// Window and view signals: moves, resizes, close requests, destruction, the
// pointer and the focus coming and going, keys held for a page that is away,
// navigation policy, crashed web processes, and button presses for dragging.
#include "platform/gtk/shell_window.hpp"
#include "platform/shell.hpp"

namespace quillpad::platform::gtk {

void connect_window_signals(ShellWindow& window);
// Those of the window's current view; they go with it.
void connect_view_signals(ShellWindow& window);

// Tells the core; true when the core handled it (a close request it cancels).
bool report(ShellWindow& window, WindowEventKind kind);

}  // namespace quillpad::platform::gtk
