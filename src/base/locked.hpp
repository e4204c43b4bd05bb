#pragma once
// A value reachable only while its own mutex is held; shared by every layer
// that keeps state other threads reach.
#include <mutex>
#include <utility>

namespace quillpad::base {

template <class T>
class Locked {
public:
    template <class... Args>
    explicit Locked(Args&&... args) : value_(std::forward<Args>(args)...) {}

    class Guard {
    public:
        Guard(std::mutex& m, T& v) : lock_(m), value_(&v) {}
        T* operator->() { return value_; }
        T& operator*() { return *value_; }

    private:
        std::unique_lock<std::mutex> lock_;
        T* value_;
    };

    Guard lock() { return Guard(mutex_, value_); }

private:
    std::mutex mutex_;
    T value_;
};

}  // namespace quillpad::base
