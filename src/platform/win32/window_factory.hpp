#pragma once
// Makes a program window: the Win32 window at once, its web view when the
// browser has made it (the page loads from then on).
#include "platform/shell.hpp"
#include "platform/win32/shell_state.hpp"

namespace quillpad::platform::win32 {

// Throws ShellError when the label is taken or the window cannot be made.
ShellWindow& create_shell_window(ShellState& state, const WindowOptions& options);

}  // namespace quillpad::platform::win32
