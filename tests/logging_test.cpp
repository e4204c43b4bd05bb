/*
 * Checks the logging code from the formatting of one line up to files on disk. Two parameterized
 * suites feed a formatter and a level filter directly, with no logger involved. The queue test
 * puts a blocking sink behind a bounded asynchronous one to fill it on purpose. The file tests
 * start logging in a folder of their own, let the guard go out of scope and only then read what
 * was written. Level choice depends on the process-wide variable SPDLOG_LEVEL, so the fixture
 * clears it around each of its tests.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>

#include "logging/bounded_async_sink.hpp"
#include "logging/level_filter.hpp"
#include "logging/line_format.hpp"
#include "logging/logging.hpp"
#include "test_env.hpp"
#include "test_latch.hpp"

using namespace quillpad::logging;
namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

system_clock::time_point utc(int y, unsigned mo, unsigned d, int h, int mi, int s, int micros) {
    using namespace std::chrono;
    // The microseconds are added to a whole UTC day, so utc(2024, 3, 9, 0, 0, 0, 7) is 7 µs past
    // midnight and must print as .000007, zero-padded to six digits.
    return sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s} + microseconds{micros};
}

// A file that cannot be opened reads as an empty string, so a check that some text is absent also
// passes when there is no file.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives each test a folder named after it. The folder is emptied before the test rather than
// after, so leftovers of an earlier run cannot satisfy a check, and the files of a failed test
// stay for inspection.
class LoggingFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / "quillpad_logging" / info->name();
        fs::remove_all(dir_);
        quillpad::testing::unset_env("SPDLOG_LEVEL");
    }
    void TearDown() override { quillpad::testing::unset_env("SPDLOG_LEVEL"); }

    std::string today_log() const {
        return read_bytes(dir_ / "logs" / ("quillpad.log." + utc_date(system_clock::now())));
    }
    fs::path dir_;
};

}  // namespace

struct LineCase {
    spdlog::level::level_enum level;
    system_clock::time_point time;
    std::string expected;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.expected; }
};

class LoggingLineFormat : public ::testing::TestWithParam<LineCase> {};

// The message carries a fixed time, which makes the whole line comparable, final newline included.
// Critical has no name of its own in the output and prints as ERROR.
TEST_P(LoggingLineFormat, FormatsTimeLevelTargetAndMessage) {
    const auto& c = GetParam();
    spdlog::details::log_msg msg(c.time, {}, "quillpad_lib::notes", c.level, "保存 ok");
    spdlog::memory_buf_t out;
    LineFormatter().format(msg, out);
    EXPECT_EQ(fmt::to_string(out), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoggingLineFormat,
    ::testing::Values(
        LineCase{spdlog::level::info, utc(2026, 12, 14, 13, 22, 49, 123456),
                 "2026-12-14T13:22:49.123456Z INFO quillpad_lib::notes: 保存 ok\n"},
        LineCase{spdlog::level::warn, utc(2024, 3, 9, 0, 0, 0, 7), "2024-03-09T00:00:00.000007Z WARN quillpad_lib::notes: 保存 ok\n"},
        LineCase{spdlog::level::err, utc(1999, 12, 31, 23, 59, 59, 999999),
                 "1999-12-31T23:59:59.999999Z ERROR quillpad_lib::notes: 保存 ok\n"},
        LineCase{spdlog::level::critical, utc(2030, 1, 2, 3, 4, 5, 0), "2030-01-02T03:04:05.000000Z ERROR quillpad_lib::notes: 保存 ok\n"},
        LineCase{spdlog::level::debug, utc(2030, 1, 2, 3, 4, 5, 0), "2030-01-02T03:04:05.000000Z DEBUG quillpad_lib::notes: 保存 ok\n"},
        LineCase{spdlog::level::trace, utc(2030, 1, 2, 3, 4, 5, 0), "2030-01-02T03:04:05.000000Z TRACE quillpad_lib::notes: 保存 ok\n"}));

struct DirectiveCase {
    const char* name;
    const char* directives;  // nullptr: variable unset
    std::vector<std::pair<std::string, spdlog::level::level_enum>> expected;
    friend void PrintTo(const DirectiveCase& c, std::ostream* os) { *os << c.name; }
};

class LoggingDirectives : public ::testing::TestWithParam<DirectiveCase> {};

TEST_P(LoggingDirectives, ChoosesLevelPerTarget) {
    const auto& c = GetParam();
    // A null pointer becomes nullopt, which keeps an unset variable apart from a blank one; both
    // must end at info.
    const auto filter =
        LevelFilter::parse(c.directives ? std::optional<std::string_view>(c.directives) : std::nullopt);
    for (const auto& [target, level] : c.expected) EXPECT_EQ(filter.level_for(target), level) << target;
}

// In PrefixStopsAtPathBoundary, quillpad_lib::note is a textual prefix of quillpad_lib::notes, but
// the next character is not a path separator, so notes stays at info. In UnknownLevelMeansInfo the
// app target gets info even though a bare debug follows.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoggingDirectives,
    ::testing::Values(
        DirectiveCase{"Unset", nullptr, {{"quillpad_lib::app", spdlog::level::info}}},
        DirectiveCase{"Blank", " ", {{"quillpad_lib::app", spdlog::level::info}}},
        DirectiveCase{"BareLevel", "DEBUG", {{"quillpad_lib::app", spdlog::level::debug}}},
        DirectiveCase{"TargetOnly", "quillpad_lib::sync=trace",
                      {{"quillpad_lib::sync", spdlog::level::trace}, {"quillpad_lib::app", spdlog::level::info}}},
        DirectiveCase{"DefaultAndTarget", "warn, quillpad_lib::sync=debug",
                      {{"quillpad_lib::sync", spdlog::level::debug}, {"quillpad_lib::app", spdlog::level::warn}}},
        DirectiveCase{"LongestPrefixWins", "quillpad_lib::notes=error,quillpad_lib=debug",
                      {{"quillpad_lib::notes", spdlog::level::err}, {"quillpad_lib::app", spdlog::level::debug}}},
        DirectiveCase{"PrefixStopsAtPathBoundary", "quillpad_lib::note=off",
                      {{"quillpad_lib::notes", spdlog::level::info}, {"quillpad_lib::note", spdlog::level::off}}},
        DirectiveCase{"UnknownLevelMeansInfo", "quillpad_lib::app=loud,debug", {{"quillpad_lib::app", spdlog::level::info}}},
        DirectiveCase{"MissingTargetMeansInfo", "=debug", {{"quillpad_lib::app", spdlog::level::info}}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// Records lines; the first one blocks until released, so the queue fills
// up behind it.
class GatedSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    quillpad::testing::Latch first_line_started{1};
    quillpad::testing::Latch release{1};
    std::vector<std::string> lines;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The line is stored only after the wait, so the list is empty just for the first call;
        // later calls skip the gate.
        if (lines.empty()) {
            first_line_started.count_down();
            release.wait();
        }
        lines.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
};

}  // namespace

// With room for two lines, the first is already in the writer's hands, two more fill the queue and
// the last two are lost. Logging to a full queue must return at once: if it blocked, this thread
// would never reach the release.
TEST(LoggingQueue, DropsNewLinesWhenFull) {
    auto target = std::make_shared<GatedSink>();
    const auto line = [](const char* text) {
        return spdlog::details::log_msg("quillpad_lib::app", spdlog::level::info, text);
    };
    {
        BoundedAsyncSink sink(target, 2);
        sink.log(line("being written"));
        // Without this wait the first line could still occupy a slot, and "queued 2" would be
        // dropped as well.
        target->first_line_started.wait();
        for (const char* text : {"queued 1", "queued 2", "dropped 1", "dropped 2"}) sink.log(line(text));
        target->release.count_down();
        sink.flush();
    }
    EXPECT_EQ(target->lines, (std::vector<std::string>{"being written", "queued 1", "queued 2"}));
}

TEST_F(LoggingFiles, WritesFormattedLinesToTodaysFile) {
    {
        auto guard = init_logging(dir_);
        logger("windows")->info("窗口 {}", 7);
        logger("windows")->debug("hidden at the default level");
    }
    const std::regex one_line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z INFO quillpad_lib::windows: 窗口 7\n)");
    // The match covers the entire file, so the debug line would fail it too.
    EXPECT_TRUE(std::regex_match(today_log(), one_line)) << today_log();
}

TEST_F(LoggingFiles, LevelDirectivesComeFromEnvironment) {
    // Must be set before init_logging. The bare "error" is the default for other targets, which
    // silences the app warning.
    quillpad::testing::set_env("SPDLOG_LEVEL", "quillpad_lib::remind=debug,error");
    {
        auto guard = init_logging(dir_);
        logger("remind")->debug("remind detail");
        logger("app")->warn("app warning");
    }
    // Also proves that the file has content, without which the absence check below would mean
    // nothing.
    EXPECT_NE(today_log().find("DEBUG quillpad_lib::remind: remind detail"), std::string::npos);
    EXPECT_EQ(today_log().find("app warning"), std::string::npos);
}

// The two lines are one microsecond apart and carry explicit times, so the file is chosen by the
// time of the message, not by the clock.
TEST_F(LoggingFiles, LinesAroundUtcMidnightLandInTwoDatedFiles) {
    {
        auto guard = init_logging(dir_);
        auto log = logger("app");
        log->log(utc(2025, 12, 31, 23, 59, 59, 999999), {}, spdlog::level::info, "before midnight");
        log->log(utc(2026, 1, 1, 0, 0, 0, 0), {}, spdlog::level::info, "after midnight");
    }
    EXPECT_EQ(read_bytes(dir_ / "logs" / "quillpad.log.2025-12-31"),
              "2025-12-31T23:59:59.999999Z INFO quillpad_lib::app: before midnight\n");
    EXPECT_EQ(read_bytes(dir_ / "logs" / "quillpad.log.2026-01-01"),
              "2026-01-01T00:00:00.000000Z INFO quillpad_lib::app: after midnight\n");
}

TEST_F(LoggingFiles, UnwritableLogFolderFailsInit) {
    fs::create_directories(dir_);
    // A regular file occupies the path where the log folder has to be.
    std::ofstream(dir_ / "logs") << "a file, not a folder";
    try {
        auto guard = init_logging(dir_);
        FAIL() << "init_logging succeeded";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "initializing rolling file appender failed");
    }
}

TEST(LoggingBeforeInit, LoggersAreUsable) {
    auto log = logger("notes");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->name(), "quillpad_lib::notes");
    // Asking twice must give the same object: LogCapture adds its sink through one lookup and
    // removes it through another.
    EXPECT_EQ(logger("notes"), log);
    log->error("goes nowhere");
}
