#include "platform/win32/hidden_window.hpp"

#include <string>

#include "platform/shell.hpp"

namespace quillpad::platform::win32 {

HiddenWindow::HiddenWindow(const wchar_t* class_name, Handler handler) : handler_(std::move(handler)) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = class_name;
    RegisterClassExW(&type);  // a second window of the class finds it registered
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, class_name, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), this);
    if (!window_) throw ShellError("无法创建隐藏窗口（错误码 " + std::to_string(GetLastError()) + "）");
}

HiddenWindow::~HiddenWindow() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

LRESULT CALLBACK HiddenWindow::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<HiddenWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->handler_) {
        if (const auto answer = self->handler_(message, wparam, lparam)) return *answer;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace quillpad::platform::win32
