#pragma once
// Process-wide logging: one spdlog logger per module, all feeding one
// bounded queue that a writer thread drains into daily UTC log files.
#include <filesystem>
#include <memory>
#include <string_view>

#include <spdlog/logger.h>

#include "logging/direct_line.hpp"

namespace quillpad::logging {

class BoundedAsyncSink;

// Lines the queue holds before new ones are dropped.
inline constexpr std::size_t kQueueCapacity = 128000;

// The logger "quillpad_lib::<module>". Usable at any time: before
// init_logging (and in tests that never call it) its lines go nowhere.
std::shared_ptr<spdlog::logger> logger(std::string_view module);

// Keeps the log writer attached; flushes and detaches it when destroyed.
class LoggingGuard {
public:
    LoggingGuard(std::shared_ptr<BoundedAsyncSink> sink, std::filesystem::path logs_dir);
    LoggingGuard(LoggingGuard&&) noexcept = default;
    LoggingGuard& operator=(LoggingGuard&&) noexcept = default;
    ~LoggingGuard();

    // Waits until every line logged so far is in the file.
    void flush();

    // A line of `module` at `level` for a thread that must not wait on the
    // writer; it writes nothing when the level filter drops such lines.
    DirectLine direct_line(std::string_view module, spdlog::level::level_enum level) const;

private:
    std::shared_ptr<BoundedAsyncSink> sink_;
    std::filesystem::path logs_dir_;
};

// Opens <data_dir>/logs/quillpad.log.<UTC date>, starts the writer thread,
// reads the level directives from SPDLOG_LEVEL and makes the quillpad_lib
// logger spdlog's default. Throws std::runtime_error("initializing rolling
// file appender failed") when the file cannot be opened.
[[nodiscard]] LoggingGuard init_logging(const std::filesystem::path& data_dir);

}  // namespace quillpad::logging
