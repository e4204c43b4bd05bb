#include "platform/win32/main_thread.hpp"

#include "logging/escapes.hpp"
#include "platform/shell.hpp"

namespace quillpad::platform::win32 {
namespace {

constexpr UINT kRunTask = WM_APP + 1;
constexpr const wchar_t* kClassName = L"QuillpadShellMessages";

void register_class(WNDPROC procedure) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = kClassName;
    RegisterClassExW(&type);  // a second shell in one process finds it registered
}

}  // namespace

MainThread::MainThread() : id_(std::this_thread::get_id()) {
    register_class(procedure);
    window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (!window_) throw ShellError("无法创建消息窗口");
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

LRESULT CALLBACK MainThread::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunTask) {
        const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
        logging::log_what_escapes("shell", "主线程任务", *task);
        return 0;
    }
    auto* self = reinterpret_cast<MainThread*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self && self->hook_ && self->hook_(message, wparam, lparam)) return 0;
    return DefWindowProcW(window, message, wparam, lparam);
}

void MainThread::post(std::function<void()> task) const {
    // Always queued, never run inline: posting from the main thread must not
    // re-enter the caller.
    auto* heap_task = new std::function<void()>(std::move(task));
    if (!PostMessageW(window_, kRunTask, 0, reinterpret_cast<LPARAM>(heap_task))) delete heap_task;
}

void MainThread::run_and_wait(const std::function<void()>& task) const {
    if (is_current()) {
        task();
        return;
    }
    requests_.run_and_wait(task, [this](std::function<void()> work) { post(std::move(work)); });
}

void MainThread::loop_ended() { requests_.loop_ended(); }

}  // namespace quillpad::platform::win32
