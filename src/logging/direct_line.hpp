#pragma once
// A line for a thread that is about to end the process: written straight
// into today's log file with one non-blocking write, past the writer thread,
// its queue and every lock, so a stuck writer cannot hold the thread up.
#include <filesystem>
#include <string>
#include <string_view>

#include <spdlog/common.h>

namespace quillpad::logging {

class DirectLine {
public:
    // Writes nothing: no log file, or the level filter drops the line.
    DirectLine() = default;
    DirectLine(std::filesystem::path logs_dir, std::string target, spdlog::level::level_enum level);

    // A line that cannot be written at once is lost.
    void write(std::string_view message) const noexcept;

private:
    std::filesystem::path logs_dir_;
    std::string target_;
    spdlog::level::level_enum level_ = spdlog::level::off;
};

}  // namespace quillpad::logging
