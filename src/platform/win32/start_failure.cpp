#include "platform/win32/start_failure.hpp"

#include <windows.h>

#include "platform/os/win32/wide.hpp"

namespace quillpad::platform::win32 {

void show_start_failure(const std::string& text) {
    MessageBoxW(nullptr, widen(text).c_str(), L"Tacklo Quillpad", MB_OK | MB_ICONERROR | MB_TOPMOST);
}

}  // namespace quillpad::platform::win32
