#pragma once
// The 32 x 32 tray picture compiled into the program (icons/quillpad-32.png).
#include <span>

namespace quillpad::platform::gtk {

std::span<const unsigned char> tray_icon_png();

}  // namespace quillpad::platform::gtk
