/*
 * Formats one log line on the calling thread and appends it to the current UTC day's file, sharing
 * only the line format and file naming with the regular sink.
 */
#include "logging/direct_line.hpp"

#include <chrono>

#include "logging/daily_file_sink.hpp"
#include "logging/line_format.hpp"
#include "platform/os/files.hpp"

namespace quillpad::logging {

DirectLine::DirectLine(std::filesystem::path logs_dir, std::string target,
                       spdlog::level::level_enum level)
    : logs_dir_(std::move(logs_dir)), target_(std::move(target)), level_(level) {}

void DirectLine::write(std::string_view message) const noexcept {
    // An empty folder marks a default-constructed object.
    if (logs_dir_.empty()) return;
    try {
        // One clock reading supplies both time stamp and file name, so they agree even around
        // midnight.
        const auto now = std::chrono::system_clock::now();
        spdlog::memory_buf_t line;
        LineFormatter().format(spdlog::details::log_msg(now, {}, target_, level_, message), line);
        const auto path = logs_dir_ / UtcDailyFileSink::file_name_for(now);
        platform::append_without_waiting(path, std::string_view(line.data(), line.size()));
    } catch (...) {
        // Out of memory on the way out: the line is lost, the caller goes on.
    }
}

}  // namespace quillpad::logging
