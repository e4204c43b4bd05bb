#pragma once
// The page -> shell channel: "quillpad" carries command calls to the core,
// "quillpadWindow" carries operations on the sender's own window.
#include "platform/gtk/shell_window.hpp"

namespace quillpad::platform::gtk {

void attach_script_bridge(ShellWindow& window);
void detach_script_bridge(ShellWindow& window);

}  // namespace quillpad::platform::gtk
