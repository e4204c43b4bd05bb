#pragma once
// The window class of every program window and what its messages become:
// window events for the core, the web view kept the window's size.
#include <windows.h>

namespace quillpad::platform::win32 {

inline constexpr const wchar_t* kWindowClass = L"QuillpadWindow";

void register_window_class();

}  // namespace quillpad::platform::win32
