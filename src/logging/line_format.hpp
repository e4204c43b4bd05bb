#pragma once
// The log line: "<RFC 3339 UTC time with microseconds> <LEVEL> <target>: <message>".
#include <chrono>
#include <memory>
#include <string>

#include <spdlog/formatter.h>

namespace quillpad::logging {

// "2024-03-09", the UTC date of `time`.
std::string utc_date(std::chrono::system_clock::time_point time);

// "2024-03-09T13:22:49.123456Z".
std::string utc_timestamp(std::chrono::system_clock::time_point time);

// "INFO", "WARN", "ERROR" (also for critical), "DEBUG", "TRACE".
std::string_view level_name(spdlog::level::level_enum level);

class LineFormatter final : public spdlog::formatter {
public:
    void format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) override;
    std::unique_ptr<spdlog::formatter> clone() const override;
};

}  // namespace quillpad::logging
