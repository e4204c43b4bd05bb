#pragma once
// Collects what the named loggers write while it lives.
#include <spdlog/sinks/ringbuffer_sink.h>

#include <memory>
#include <string>
#include <vector>

#include "logging/logging.hpp"

namespace quillpad::testing {

class LogCapture {
public:
    explicit LogCapture(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& name : names_) logging::logger(name)->sinks().push_back(lines_);
    }
    ~LogCapture() {
        for (const auto& name : names_) {
            auto& sinks = logging::logger(name)->sinks();
            std::erase(sinks, lines_);
        }
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every line so far, each ending in a newline.
    std::string text() const {
        std::string out;
        for (const auto& line : lines_->last_formatted()) out += line;
        return out;
    }

private:
    std::vector<std::string> names_;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> lines_ =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
};

}  // namespace quillpad::testing
