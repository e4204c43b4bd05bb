#pragma once
// Runs work on the shell's main thread through a hidden window of its own:
// directly when already there (a window request from an event handler must
// not wait on itself), otherwise posted to the window and waited for. Once
// the loop has ended nothing runs posted work any more, so requests from
// other threads fail instead.
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>

#include "platform/waiting_requests.hpp"
#include "platform/win32/hidden_window.hpp"

namespace quillpad::platform::win32 {

class MainThread {
public:
    MainThread();  // on the main thread; throws ShellError when the window cannot be made
    MainThread(const MainThread&) = delete;
    MainThread& operator=(const MainThread&) = delete;

    bool is_current() const { return std::this_thread::get_id() == id_; }

    // Messages of the hidden window other than posted work (a session
    // ending); set on the main thread.
    void set_message_hook(HiddenWindow::Handler hook) { hook_ = std::move(hook); }

    // Queues `task` without waiting; dropped once the window is gone.
    void post(std::function<void()> task) const;

    // Runs `task` on the main thread and returns when it is done; what it
    // throws is rethrown here. From another thread after the loop has ended
    // (or when it ends while the request waits) it throws ShellError and
    // `task` never runs.
    void run_and_wait(const std::function<void()>& task) const;

    // Called on the main thread once its loop has returned.
    void loop_ended();

    template <typename F>
    auto call(F&& fn) const -> std::invoke_result_t<F> {
        return call_through([this](const std::function<void()>& task) { run_and_wait(task); },
                            std::forward<F>(fn));
    }

private:
    std::optional<LRESULT> on_message(UINT message, WPARAM wparam, LPARAM lparam);

    std::thread::id id_;
    HiddenWindow::Handler hook_;
    HiddenWindow window_;
    WaitingRequests requests_;
};

}  // namespace quillpad::platform::win32
