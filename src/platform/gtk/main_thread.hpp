#pragma once
// Runs work on the GTK main thread: directly when already there (a window
// request from an event handler must not wait on itself), otherwise posted to
// the main loop and waited for. Once the loop has ended nothing runs posted
// work any more, so requests from other threads fail instead.
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

#include "platform/waiting_requests.hpp"

namespace quillpad::platform::gtk {

class MainThread {
public:
    MainThread();

    bool is_current() const { return std::this_thread::get_id() == id_; }

    // Runs `task` on the main thread and returns when it is done; an exception
    // thrown by the task is rethrown to the caller. From another thread after
    // the loop has ended (or when it ends while the request waits) it throws
    // ShellError and `task` never runs.
    void run_and_wait(const std::function<void()>& task) const;

    // Called on the main thread once its loop has returned.
    void loop_ended();

    // Queues `task` for the main loop without waiting.
    static void post(std::function<void()> task);

    template <typename F>
    auto call(F&& fn) const -> std::invoke_result_t<F> {
        return call_through([this](const std::function<void()>& task) { run_and_wait(task); },
                            std::forward<F>(fn));
    }

private:
    std::thread::id id_;
    WaitingRequests requests_;
};

}  // namespace quillpad::platform::gtk
