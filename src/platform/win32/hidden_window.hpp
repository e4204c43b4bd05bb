#pragma once
// A window that is never shown, for the tray and the hotkeys to receive
// their messages. Top-level (not message-only), so broadcasts such as
// TaskbarCreated reach it; a tool window, so it never gets a taskbar
// button. Made and destroyed on the thread whose loop serves it.
#include <windows.h>

#include <functional>
#include <optional>

namespace quillpad::platform::win32 {

class HiddenWindow {
public:
    // Answers a message it takes; nothing passes it on to the default.
    using Handler = std::function<std::optional<LRESULT>(UINT message, WPARAM wparam, LPARAM lparam)>;

    // Throws ShellError when the window cannot be made.
    HiddenWindow(const wchar_t* class_name, Handler handler);
    ~HiddenWindow();
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;

    HWND get() const { return window_; }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    Handler handler_;
    HWND window_ = nullptr;
};

}  // namespace quillpad::platform::win32
