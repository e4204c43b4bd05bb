#include "platform/gtk/main_thread.hpp"

#include <glib.h>

#include "platform/gtk/g_handles.hpp"

namespace quillpad::platform::gtk {
namespace {

gboolean run_posted_task(gpointer data) {
    auto* task = static_cast<std::function<void()>*>(data);
    (*task)();
    return G_SOURCE_REMOVE;
}

void delete_posted_task(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

MainThread::MainThread() : id_(std::this_thread::get_id()) {}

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
    requests_.run_and_wait(task, post);
}

void MainThread::loop_ended() { requests_.loop_ended(); }

}  // namespace quillpad::platform::gtk
