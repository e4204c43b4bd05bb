#pragma once
// The 32 x 32 tray picture compiled into the program (icons/quillpad-32.png).
#include <span>

namespace quillpad::platform::win32 {

std::span<const unsigned char> tray_icon_png();

}  // namespace quillpad::platform::win32
