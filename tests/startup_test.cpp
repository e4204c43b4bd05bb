// Start-up order, the welcome note, and quitting.
#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include "logging/line_format.hpp"
#include "logging/logging.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "skip_on.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;

TEST(Startup, FirstStartCreatesOneAmberWelcomeNoteAndOpensItsWindow) {
    TestApp app;
    auto list = app.ok("list_notes_cmd");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["content"], notes::kWelcomeText);
    EXPECT_EQ(list[0]["color"], "amber");
    EXPECT_EQ(list[0]["x"], 148.0);
    EXPECT_EQ(list[0]["y"], 148.0);
    EXPECT_EQ(notes::kWelcomeText.substr(0, notes::kWelcomeText.find('\n')),
              "欢迎使用Tacklo Quillpad！");
    EXPECT_EQ(std::count(notes::kWelcomeText.begin(), notes::kWelcomeText.end(), '\n'), 8);
    EXPECT_TRUE(app.shell.has_window("note-" + list[0]["id"].get<std::string>()));
    EXPECT_FALSE(std::filesystem::exists(app.dir / "config.json"));  // loading never writes
}

TEST(Startup, WelcomeNoteRuleAcrossRestarts) {
    struct Case { const char* name; const char* sql; size_t live_after; };
    const Case cases[] = {
        {"a live note exists", "", 1},
        {"all notes deleted", "UPDATE notes SET deleted=1", 1},
        {"listing fails", "UPDATE notes SET created_at='bad'", 2},
    };
    for (const auto& c : cases) {
        TestApp first;
        first.exec(c.sql);
        const auto dir = first.dir;
        TestApp second(false);
        second.app = std::make_unique<app::Application>(
            second.shell, app::ApplicationOptions{[dir] { return dir; }, false, false,
                                                  [](int) {}});
        second.start();
        auto db = second.ctx().state->db.lock();
        auto stmt = (*db)->prepare("SELECT COUNT(*) FROM notes WHERE deleted=0");
        ASSERT_TRUE(stmt->step());
        EXPECT_EQ(stmt->integer(0), static_cast<int64_t>(c.live_after)) << c.name;
    }
}

TEST(Startup, RestoresWindowsOldestFirstAndSkipsFailures) {
    TestApp first;
    first.exec("DELETE FROM notes");
    first.exec("INSERT INTO notes (id, created_at, x, y, width, height) VALUES "
               "('b', 2, 10, 20, 100, 500), ('a', 1, 5, NULL, NULL, NULL), ('c', 3, 1, 1, 300, 300)");
    const auto dir = first.dir;
    auto logs = dir / "logs";
    TestApp second(false);
    second.shell.failing_labels.insert("note-b");
    second.app = std::make_unique<app::Application>(
        second.shell, app::ApplicationOptions{[dir] { return dir; }, true, false, [](int) {}});
    second.start();
    std::vector<std::string> creates;
    for (const auto& r : second.shell.requests)
        if (r.rfind("create ", 0) == 0) creates.push_back(r);
    EXPECT_EQ(creates, (std::vector<std::string>{"create note-a", "create note-c"}));
    auto& a = second.shell.window("note-a");
    EXPECT_EQ(a.x, 120);  // x without y
    EXPECT_EQ(a.width, 300);
    EXPECT_FALSE(a.visible);
    second.app.reset();  // flushes the log writer
    std::string log;
    for (const auto& entry : std::filesystem::directory_iterator(logs)) {
        std::ifstream in(entry.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("WARN quillpad_lib::app: 恢复便签窗口失败: 窗口错误: 创建便签窗口失败: "),
              std::string::npos)
        << log;
}

TEST(Quit, WatchdogEndsAHangingShutdownWithCodeZero) {
    TestApp app;
    std::atomic<int> forced{-1};
    const auto dir = app.dir;
    TestApp hanging(false);
    hanging.app = std::make_unique<app::Application>(
        hanging.shell, app::ApplicationOptions{[dir] { return dir; }, false, false,
                                               [&forced](int code) { forced = code; }});
    hanging.start();
    EXPECT_TRUE(hanging.ok("quit_app_cmd").is_null());
    EXPECT_EQ(hanging.shell.exit_code, 0);
    EXPECT_EQ(hanging.shell.count_requests("tray 0"), 1);
    EXPECT_TRUE(hanging.shell.hotkeys.empty());
    EXPECT_EQ(forced.load(), -1);  // not before the timeout
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(forced.load(), 0);
}

namespace {

// A started application that logs into its data folder and reports the
// watchdog's forced exit instead of ending the test.
struct QuitWatch {
    TestApp app{false};
    std::shared_ptr<std::promise<int>> forced = std::make_shared<std::promise<int>>();
    std::future<int> forced_code = forced->get_future();

    std::filesystem::path log_file() const {
        const auto today = logging::utc_date(std::chrono::system_clock::now());
        return app.dir / "logs" / ("quillpad.log." + today);
    }
    void start() {
        app.app = std::make_unique<app::Application>(
            app.shell, app::ApplicationOptions{[dir = app.dir] { return dir; }, true, false,
                                               [forced = forced](int code) { forced->set_value(code); }});
        app.start();
    }
    bool forced_exit_with_zero() {
        return forced_code.wait_for(std::chrono::seconds(20)) == std::future_status::ready &&
               forced_code.get() == 0;
    }
};

}  // namespace

TEST(Quit, WatchdogWritesItsWarningIntoTheLogFile) {
    QuitWatch watch;
    watch.start();
    watch.app.app->quit(std::chrono::milliseconds(800));
    ASSERT_TRUE(watch.forced_exit_with_zero());
    std::ifstream in(watch.log_file());
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("WARN quillpad_lib::app: 退出未在 800ms 内完成；强制结束进程\n"), std::string::npos)
        << log;
}

TEST(Quit, TrayQuitHidesTheIconAndArmsTheLongerWatchdog) {
    QuitWatch watch;
    watch.start();
    watch.app.shell.tray->on_menu_item("quit");
    EXPECT_EQ(watch.app.shell.exit_code, 0);
    EXPECT_EQ(watch.app.shell.count_requests("tray 0"), 1);
    EXPECT_TRUE(watch.app.shell.hotkeys.empty());
    ASSERT_TRUE(watch.forced_exit_with_zero());
    std::ifstream in(watch.log_file());
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("WARN quillpad_lib::app: 退出未在 1200ms 内完成；强制结束进程\n"), std::string::npos)
        << log;
}

// A signal ends the program as the tray's 退出 does, and the pages get to
// store what they hold before the loop is asked to end.
TEST(Quit, AnEndSignalQuitsAfterThePagesStored) {
    QuitWatch watch;
    watch.start();
    watch.app.shell.requests.clear();
    watch.app.app->quit_on_signal(15);
    const auto& requests = watch.app.shell.requests;
    const auto stored = std::find(requests.begin(), requests.end(), "store_pages");
    const auto exited = std::find(requests.begin(), requests.end(), "exit_loop");
    ASSERT_NE(stored, requests.end());
    ASSERT_NE(exited, requests.end());
    EXPECT_LT(stored, exited);
    EXPECT_EQ(watch.app.shell.exit_code, 0);
    EXPECT_EQ(watch.app.shell.count_requests("tray 0"), 1);
    ASSERT_TRUE(watch.forced_exit_with_zero());
    std::ifstream in(watch.log_file());
    const std::string log(std::istreambuf_iterator<char>(in), {});
    EXPECT_NE(log.find("INFO quillpad_lib::app: 收到信号 15，正在退出\n"), std::string::npos) << log;
    EXPECT_NE(log.find("退出未在 1200ms 内完成"), std::string::npos) << "the tray's longer watchdog";
}

TEST(Quit, WatchdogEndsTheProcessPastAStuckLogWriterAndHeldLocks) {
    QUILLPAD_SKIP_ON_WINDOWS("its stuck log writer is a FIFO nobody reads");
#ifndef _WIN32
    QuitWatch watch;
    // The log file is a pipe nobody empties: the writer thread sticks in write().
    std::filesystem::create_directories(watch.log_file().parent_path());
    ASSERT_EQ(::mkfifo(watch.log_file().c_str(), 0600), 0);
    const int reader = ::open(watch.log_file().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    watch.start();
    const std::string filler(4000, 'x');
    for (int i = 0; i < 64; ++i) logging::logger("app")->info(filler);  // more than a pipe holds
    {
        auto db = watch.app.ctx().state->db.lock();
        auto config = watch.app.ctx().state->config.lock();
        watch.app.app->quit(std::chrono::milliseconds(800));
        EXPECT_TRUE(watch.forced_exit_with_zero());
    }
    // Empty the pipe so that the writer, and with it the application, can finish.
    ::fcntl(reader, F_SETFL, 0);
    std::thread drain([reader] {
        char buffer[65536];
        while (::read(reader, buffer, sizeof buffer) > 0) {
        }
    });
    watch.app.app.reset();
    drain.join();
    ::close(reader);
#endif
}

TEST(SettingsWindow, OpensOnceCentredWithAFrameThenComesForward) {
    TestApp app;
    app.ok("open_settings_cmd");
    auto& w = app.shell.window("settings");
    EXPECT_EQ(w.options.url, "index.html#settings");
    EXPECT_EQ(w.options.title, "Tacklo 设置");
    EXPECT_FALSE(w.options.visible) << "the page shows it when ready";
    EXPECT_TRUE(w.options.decorations);
    EXPECT_TRUE(w.options.centered);
    EXPECT_EQ(w.options.width, 720);
    EXPECT_EQ(w.options.min_width, 640);
    app.shell.requests.clear();
    app.ok("open_settings_cmd");
    EXPECT_EQ(app.shell.requests,
              (std::vector<std::string>{"unminimize settings", "show settings", "focus settings"}));
}
