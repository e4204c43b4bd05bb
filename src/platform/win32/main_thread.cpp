#include "platform/win32/main_thread.hpp"

#include <memory>

#include "logging/escapes.hpp"

namespace quillpad::platform::win32 {
namespace {

constexpr UINT kRunTask = WM_APP + 1;

void run_posted_task(LPARAM lparam) {
    const std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
    logging::log_what_escapes("shell", "主线程任务", *task);
}

}  // namespace

MainThread::MainThread()
    : id_(std::this_thread::get_id()),
      window_(L"QuillpadShellMessages",
              [this](UINT message, WPARAM wparam, LPARAM lparam) { return on_message(message, wparam, lparam); }) {}

std::optional<LRESULT> MainThread::on_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == kRunTask) {
        run_posted_task(lparam);
        return 0;
    }
    return hook_ ? hook_(message, wparam, lparam) : std::nullopt;
}

void MainThread::post(std::function<void()> task) const {
    // Always queued, never run inline: posting from the main thread must not
    // re-enter the caller.
    auto* heap_task = new std::function<void()>(std::move(task));
    if (!PostMessageW(window_.get(), kRunTask, 0, reinterpret_cast<LPARAM>(heap_task))) delete heap_task;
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
