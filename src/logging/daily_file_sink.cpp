#include "logging/daily_file_sink.hpp"

#include "logging/line_format.hpp"
#include "platform/os/private_files.hpp"

namespace quillpad::logging {

UtcDailyFileSink::UtcDailyFileSink(std::filesystem::path dir) : dir_(std::move(dir)) {
    set_formatter_(std::make_unique<LineFormatter>());
    open_for(std::chrono::system_clock::now());
}

std::string UtcDailyFileSink::file_name_for(std::chrono::system_clock::time_point time) {
    return "quillpad.log." + utc_date(time);
}

void UtcDailyFileSink::open_for(std::chrono::system_clock::time_point time) {
    const auto path = dir_ / file_name_for(time);
    try {
        platform::make_private_file(path);
    } catch (const std::system_error&) {
        // spdlog's open below reports the failure.
    }
    // The native form: UTF-16 on Windows (spdlog built with wide file names there).
    file_.open(path.native(), false);
    open_date_ = utc_date(time);
}

void UtcDailyFileSink::sink_it_(const spdlog::details::log_msg& msg) {
    // The line's own time stamp picks the file, so a line and its file
    // always agree on the date even when the line was queued before midnight.
    if (utc_date(msg.time) != open_date_) open_for(msg.time);
    spdlog::memory_buf_t line;
    formatter_->format(msg, line);
    file_.write(line);
}

void UtcDailyFileSink::flush_() { file_.flush(); }

}  // namespace quillpad::logging
