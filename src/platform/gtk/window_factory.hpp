#pragma once
// Creates a program window (GtkWindow + WebKitWebView) and wires its signals.
#include "platform/gtk/shell_state.hpp"

namespace quillpad::platform::gtk {

// Throws ShellError when the label is taken.
ShellWindow& create_shell_window(ShellState& state, const WindowOptions& options);

// Gives the window a new view loading its page, under whatever is shown over
// it; `waits_for_page`: the page is given up on when it does not come (see
// page_recovery.hpp) unless the window is shown first.
void attach_view(ShellWindow& w, bool waits_for_page);
// Lets the window's view go; the window stays.
void release_view(ShellWindow& w);

// Runs on every new window before its page loads. Only the test variant of the
// program sets one (before the event loop starts); `quillpad` never does.
using NewWindowHook = void (*)(ShellWindow&);
void set_new_window_hook(NewWindowHook hook);

}  // namespace quillpad::platform::gtk
