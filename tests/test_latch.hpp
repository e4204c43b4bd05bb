#pragma once
// std::latch's interface on a mutex and a condition variable. The mingw-w64
// libstdc++ (GCC 12) builds std::latch on its atomic wait without a futex,
// and under Wine a wake-up gets lost there: a thread that counted one latch
// down and then waits on another never wakes (a two-latch ping-pong of a
// dozen lines hangs within a few rounds). Tests shared with the Windows
// suite use this instead.
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace quillpad::testing {

class Latch {
public:
    explicit Latch(std::ptrdiff_t count) : count_(count) {}
    Latch(const Latch&) = delete;
    Latch& operator=(const Latch&) = delete;

    void count_down() {
        std::lock_guard lock(mutex_);
        if (count_ > 0 && --count_ == 0) reached_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        reached_.wait(lock, [this] { return count_ == 0; });
    }
    void arrive_and_wait() {
        count_down();
        wait();
    }

private:
    std::mutex mutex_;
    std::condition_variable reached_;
    std::ptrdiff_t count_;
};

}  // namespace quillpad::testing
