#include "logging/line_format.hpp"

#include <iterator>

#include <spdlog/fmt/fmt.h>

namespace quillpad::logging {
namespace {

using namespace std::chrono;

struct UtcParts {
    year_month_day date;
    hh_mm_ss<microseconds> time;
};

UtcParts split_utc(system_clock::time_point tp) {
    const auto micros = floor<microseconds>(tp);
    const auto day = floor<days>(micros);
    return {year_month_day{day}, hh_mm_ss<microseconds>{micros - day}};
}

std::string format_date(const year_month_day& d) {
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                       static_cast<unsigned>(d.day()));
}

}  // namespace

std::string utc_date(system_clock::time_point time) { return format_date(split_utc(time).date); }

std::string utc_timestamp(system_clock::time_point time) {
    const auto [date, t] = split_utc(time);
    return fmt::format("{}T{:02}:{:02}:{:02}.{:06}Z", format_date(date), t.hours().count(), t.minutes().count(),
                       t.seconds().count(), t.subseconds().count());
}

std::string_view level_name(spdlog::level::level_enum level) {
    switch (level) {
        case spdlog::level::trace: return "TRACE";
        case spdlog::level::debug: return "DEBUG";
        case spdlog::level::info: return "INFO";
        case spdlog::level::warn: return "WARN";
        default: return "ERROR";
    }
}

void LineFormatter::format(const spdlog::details::log_msg& msg, spdlog::memory_buf_t& dest) {
    fmt::format_to(std::back_inserter(dest), "{} {} {}: {}\n", utc_timestamp(msg.time), level_name(msg.level),
                   msg.logger_name, msg.payload);
}

std::unique_ptr<spdlog::formatter> LineFormatter::clone() const { return std::make_unique<LineFormatter>(); }

}  // namespace quillpad::logging
