#include "platform/gtk/main_thread.hpp"

#include <glib.h>

#include <exception>
#include <future>
#include <mutex>
#include <set>

#include "platform/gtk/g_handles.hpp"
#include "platform/shell.hpp"

namespace quillpad::platform::gtk {
namespace {

constexpr const char* kLoopEnded = "事件循环已结束";

struct PendingRequest {
    std::promise<void> done;
};

gboolean run_posted_task(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    (*task)();
    return G_SOURCE_REMOVE;
}

void delete_posted_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

// The requests other threads wait on. A request is answered by whoever takes
// it out of `waiting` first: the main loop running it, or the loop's end
// failing it.
struct MainThread::Requests {
    std::mutex mutex;
    bool loop_ended = false;
    std::set<std::shared_ptr<PendingRequest>> waiting;

    void enter(const std::shared_ptr<PendingRequest>& request) {
        std::lock_guard lock(mutex);
        if (loop_ended) throw ShellError(kLoopEnded);
        waiting.insert(request);
    }
    bool take(const std::shared_ptr<PendingRequest>& request) {
        std::lock_guard lock(mutex);
        return waiting.erase(request) > 0;
    }
};

MainThread::MainThread() : id_(std::this_thread::get_id()), requests_(std::make_shared<Requests>()) {}

void MainThread::post(std::function<void()> task) {
    // Always queued, never run inline: posting from the main thread must not
    // re-enter the caller, and from another thread GTK must not run there.
    auto* heap_task = new std::function<void()>(std::move(task));
    const Source source(g_idle_source_new());
    g_source_set_priority(source.get(), G_PRIORITY_DEFAULT);
    g_source_set_callback(source.get(), run_posted_task, heap_task, delete_posted_task);
    g_source_attach(source.get(), g_main_context_default());  // the context keeps its own reference
}

void MainThread::run_and_wait(const std::function<void()>& task) const {
    if (is_current()) {
        task();
        return;
    }
    auto request = std::make_shared<PendingRequest>();
    auto finished = request->done.get_future();
    requests_->enter(request);
    // `task` lives on this thread's stack only until the request is answered.
    post([requests = requests_, request, &task] {
        if (!requests->take(request)) return;
        try {
            task();
            request->done.set_value();
        } catch (...) {
            request->done.set_exception(std::current_exception());
        }
    });
    finished.get();
}

void MainThread::loop_ended() {
    std::set<std::shared_ptr<PendingRequest>> abandoned;
    {
        std::lock_guard lock(requests_->mutex);
        requests_->loop_ended = true;
        abandoned.swap(requests_->waiting);
    }
    for (const auto& request : abandoned)
        request->done.set_exception(std::make_exception_ptr(ShellError(kLoopEnded)));
}

}  // namespace quillpad::platform::gtk
