#include "platform/gtk/command_pool.hpp"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace quillpad::platform::gtk {

struct CommandPool::Queue {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
    bool closed = false;
};

namespace {

void serve(const std::shared_ptr<CommandPool::Queue>& queue) {
    pthread_setname_np(pthread_self(), "quill-command");
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue->mutex);
            queue->ready.wait(lock, [&] { return queue->closed || !queue->jobs.empty(); });
            if (queue->jobs.empty()) return;
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
        }
        job();
    }
}

}  // namespace

CommandPool::CommandPool(std::size_t thread_count) : queue_(std::make_shared<Queue>()) {
    // Detached: a command still waiting on a window request when the loop ends
    // must not hold up the end of the process.
    for (std::size_t i = 0; i < thread_count; ++i) std::thread(serve, queue_).detach();
}

CommandPool::~CommandPool() {
    std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
    queue_->ready.notify_all();
}

void CommandPool::submit(std::function<void()> job) {
    std::lock_guard lock(queue_->mutex);
    queue_->jobs.push_back(std::move(job));
    queue_->ready.notify_one();
}

}  // namespace quillpad::platform::gtk
