#pragma once
// Start at logon through an XDG autostart entry for the current user.
#include <filesystem>

namespace quillpad::platform::gtk {

// $XDG_CONFIG_HOME/autostart/com.vexmora.quillpad.desktop
std::filesystem::path autostart_entry_path();

void enable_autostart(const std::filesystem::path& executable);  // throws ShellError
void disable_autostart();                                          // throws ShellError
bool autostart_entry_active();  // the entry exists and is not hidden; throws ShellError

}  // namespace quillpad::platform::gtk
