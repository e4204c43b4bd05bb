#include "logging/bounded_async_sink.hpp"

#include <pthread.h>

#include "logging/escapes.hpp"

namespace quillpad::logging {

BoundedAsyncSink::BoundedAsyncSink(std::shared_ptr<spdlog::sinks::sink> target, std::size_t capacity)
    : target_(std::move(target)), capacity_(capacity) {
    // A failure that escapes the loop is logged (into this same queue) and the
    // loop starts again, so the queue never stops draining.
    writer_ = std::thread([this] {
        while (!log_what_escapes("logging", "日志写入线程", [this] { write_queued_lines(); })) {
        }
    });
    pthread_setname_np(writer_.native_handle(), "log-writer");
}

BoundedAsyncSink::~BoundedAsyncSink() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    work_available_.notify_one();
    writer_.join();
    flush();
}

void BoundedAsyncSink::log(const spdlog::details::log_msg& msg) {
    {
        std::lock_guard lock(mutex_);
        if (queue_.size() >= capacity_) return;
        queue_.emplace_back(msg);
    }
    work_available_.notify_one();
}

void BoundedAsyncSink::flush() {
    {
        std::unique_lock lock(mutex_);
        drained_.wait(lock, [this] { return queue_.empty() && !writing_; });
    }
    try {
        target_->flush();
    } catch (...) {
        // A full disk must not take the caller down with it.
    }
}

void BoundedAsyncSink::write_queued_lines() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_available_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;
        auto line = std::move(queue_.front());
        queue_.pop_front();
        writing_ = true;
        lock.unlock();
        write_one(line);
        lock.lock();
        writing_ = false;
        if (queue_.empty()) drained_.notify_all();
    }
}

void BoundedAsyncSink::write_one(const spdlog::details::log_msg_buffer& line) {
    try {
        target_->log(line);
        // Keep the file current whenever the queue runs dry.
        if (std::lock_guard lock(mutex_); !queue_.empty()) return;
        target_->flush();
    } catch (...) {
        // A line that cannot be written is lost; the writer keeps going.
    }
}

}  // namespace quillpad::logging
