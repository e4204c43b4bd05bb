#pragma once
// Wakes a worker early: a pending flag and a condition to wait on. Raising it
// while the worker is busy is not lost; the next wait returns at once.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace quillpad::base {

class WakeSignal {
public:
    void raise() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        wake_.notify_all();
    }

    // Waits until raised or the timeout passes; clears and returns the flag.
    bool wait_for(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, timeout, [this] { return pending_; });
        const bool was_pending = pending_;
        pending_ = false;
        return was_pending;
    }

    bool pending() {
        std::lock_guard lock(mutex_);
        return pending_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool pending_ = false;
};

}  // namespace quillpad::base
