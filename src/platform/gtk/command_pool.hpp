#pragma once
// A small fixed set of threads that run command calls from the pages, so that
// long commands never block the GTK main thread.
#include <cstddef>
#include <functional>
#include <memory>

namespace quillpad::platform::gtk {

class CommandPool {
public:
    explicit CommandPool(std::size_t thread_count);
    ~CommandPool();
    CommandPool(const CommandPool&) = delete;
    CommandPool& operator=(const CommandPool&) = delete;

    void submit(std::function<void()> job);

    struct Queue;

private:
    std::shared_ptr<Queue> queue_;
};

}  // namespace quillpad::platform::gtk
