#include "logging/direct_line.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>

#include "base/handle.hpp"
#include "logging/daily_file_sink.hpp"
#include "logging/line_format.hpp"

namespace quillpad::logging {

DirectLine::DirectLine(std::filesystem::path logs_dir, std::string target,
                       spdlog::level::level_enum level)
    : logs_dir_(std::move(logs_dir)), target_(std::move(target)), level_(level) {}

void DirectLine::write(std::string_view message) const noexcept {
    if (logs_dir_.empty()) return;
    try {
        const auto now = std::chrono::system_clock::now();
        spdlog::memory_buf_t line;
        LineFormatter().format(spdlog::details::log_msg(now, {}, target_, level_, message), line);
        const auto path = logs_dir_ / UtcDailyFileSink::file_name_for(now);
        // O_NONBLOCK: a log file that cannot take the line now costs the line, not a wait.
        const base::FileDescriptor fd(
            ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600));
        if (!fd) return;
        [[maybe_unused]] const auto written = ::write(fd.get(), line.data(), line.size());
    } catch (...) {
        // Out of memory on the way out: the line is lost, the caller goes on.
    }
}

}  // namespace quillpad::logging
