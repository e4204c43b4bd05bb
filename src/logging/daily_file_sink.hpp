#pragma once
// Writes each line into "<dir>/quillpad.log.<UTC date of the line>", opening
// the next day's file when a line of a new UTC day arrives. spdlog's own
// daily sink rolls by local time, hence this one. Files are never deleted.
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>

#include <spdlog/details/file_helper.h>
#include <spdlog/sinks/base_sink.h>

namespace quillpad::logging {

class UtcDailyFileSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    // Opens today's file at once so that a folder that cannot be written
    // is reported here (spdlog::spdlog_ex) rather than lost later.
    explicit UtcDailyFileSink(std::filesystem::path dir);

    static std::string file_name_for(std::chrono::system_clock::time_point time);

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override;
    void flush_() override;

private:
    void open_for(std::chrono::system_clock::time_point time);

    std::filesystem::path dir_;
    std::string open_date_;
    spdlog::details::file_helper file_;
};

}  // namespace quillpad::logging
