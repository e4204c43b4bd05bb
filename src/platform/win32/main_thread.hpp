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
        using Result = std::invoke_result_t<F>;
        if constexpr (std::is_void_v<Result>) {
            run_and_wait(fn);
        } else {
            std::optional<Result> result;
            run_and_wait([&] { result.emplace(fn()); });
            return std::move(*result);
        }
    }

private:
    std::thread::id id_;
    HiddenWindow window_;
    WaitingRequests requests_;
};

}  // namespace quillpad::platform::win32
