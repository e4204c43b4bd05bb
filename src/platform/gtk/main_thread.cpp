#include "platform/gtk/main_thread.hpp"

#include <glib.h>

#include <exception>
#include <future>

namespace quillpad::platform::gtk {
namespace {

gboolean run_posted_task(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    (*task)();
    return G_SOURCE_REMOVE;
}

void delete_posted_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

void MainThread::post(std::function<void()> task) {
    // Always queued, never run inline: posting from the main thread must not
    // re-enter the caller.
    auto* heap_task = new std::function<void()>(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(source, run_posted_task, heap_task, delete_posted_task);
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

void MainThread::run_and_wait(const std::function<void()>& task) const {
    if (is_current()) {
        task();
        return;
    }
    std::promise<void> done;
    auto finished = done.get_future();
    // Called off the main thread, so the invocation is queued to the main loop.
    auto* heap_task = new std::function<void()>([&] {
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, run_posted_task,
                               heap_task, delete_posted_task);
    finished.get();
}

}  // namespace quillpad::platform::gtk
