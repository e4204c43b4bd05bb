#pragma once
// Tells the user why the program did not start: a message box, since a
// program started from the desktop has no console.
#include <string>

namespace quillpad::platform::win32 {

void show_start_failure(const std::string& text);

}  // namespace quillpad::platform::win32
