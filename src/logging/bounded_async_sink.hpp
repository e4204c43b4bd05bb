#pragma once
// A sink that hands lines to its own writer thread through a bounded queue.
// A line that finds the queue full is dropped, so logging never waits.
// spdlog 1.10's async logger can only block or overwrite the oldest line.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include <spdlog/details/log_msg_buffer.h>
#include <spdlog/sinks/sink.h>

namespace quillpad::logging {

class BoundedAsyncSink final : public spdlog::sinks::sink {
public:
    BoundedAsyncSink(std::shared_ptr<spdlog::sinks::sink> target, std::size_t capacity);
    // Writes what is still queued, then stops the writer thread.
    ~BoundedAsyncSink() override;

    BoundedAsyncSink(const BoundedAsyncSink&) = delete;
    BoundedAsyncSink& operator=(const BoundedAsyncSink&) = delete;

    void log(const spdlog::details::log_msg& msg) override;
    // Waits until every line queued so far is written, then flushes the target.
    void flush() override;
    // The target formats the lines.
    void set_pattern(const std::string&) override {}
    void set_formatter(std::unique_ptr<spdlog::formatter>) override {}

private:
    void write_queued_lines();
    void write_one(const spdlog::details::log_msg_buffer& line);

    std::shared_ptr<spdlog::sinks::sink> target_;
    const std::size_t capacity_;
    std::mutex mutex_;
    std::condition_variable work_available_;
    std::condition_variable drained_;
    std::deque<spdlog::details::log_msg_buffer> queue_;
    bool writing_ = false;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace quillpad::logging
