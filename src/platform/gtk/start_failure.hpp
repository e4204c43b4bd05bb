#pragma once
// Tells the user on screen why the program will not start. Used before the
// shell exists, so it brings up GTK itself; without a display it shows nothing.
#include <string>

namespace quillpad::platform::gtk {

void show_start_failure(const std::string& text);

}  // namespace quillpad::platform::gtk
