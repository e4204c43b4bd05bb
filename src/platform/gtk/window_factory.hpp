#pragma once
// Creates a program window (GtkWindow + WebKitWebView) and wires its signals.
#include "platform/gtk/shell_state.hpp"

namespace quillpad::platform::gtk {

// Throws ShellError when the label is taken.
ShellWindow& create_shell_window(ShellState& state, const WindowOptions& options);

}  // namespace quillpad::platform::gtk
