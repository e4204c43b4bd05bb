#include "test_app.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "platform/os/files.hpp"

namespace quillpad::testing {

std::filesystem::path make_temp_dir(const std::string& name) {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               platform::path_from_utf8("quillpad-" + name + "-" + std::to_string(getpid()) + "-" +
                                        std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

namespace {

app::ApplicationOptions quiet_options(const std::filesystem::path& dir) {
    app::ApplicationOptions options;
    options.data_dir = [dir] { return dir; };
    options.init_logging = false;
    options.start_workers = false;
    options.force_exit = [](int) {};
    return options;
}

}  // namespace

// Chinese and a space in every data folder: each suite also checks that
// paths reach the system whole (UTF-16 on Windows).
TestApp::TestApp(bool start_now) : dir(make_temp_dir("数据 app")) {
    app = std::make_unique<app::Application>(shell, quiet_options(dir));
    if (start_now) start();
}

TestApp::~TestApp() {
    app.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void TestApp::start() { app->startup(); }

void TestApp::restart() {
    app.reset();
    shell.windows.clear();
    shell.requests.clear();
    shell.events.clear();
    app = std::make_unique<app::Application>(shell, quiet_options(dir));
    start();
}

void TestApp::start_with_log() {
    app = std::make_unique<app::Application>(
        shell, app::ApplicationOptions{[d = dir] { return d; }, true, false, [](int) {}});
    start();
}

std::string TestApp::log_text() {
    app->flush_log();
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "logs")) {
        std::ifstream in(entry.path(), std::ios::binary);
        text += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return text;
}

int TestApp::live_notes() {
    auto db = ctx().state->db.lock();
    auto stmt = (*db)->prepare("SELECT COUNT(*) FROM notes WHERE deleted=0");
    stmt->step();
    return static_cast<int>(stmt->integer(0));
}

nlohmann::ordered_json TestApp::ok(const std::string& name, const nlohmann::json& args) {
    auto reply = shell.call(name, args.is_null() ? nlohmann::json::object() : args);
    EXPECT_TRUE(reply.ok) << name << ": " << reply.error;
    return reply.value;
}

std::string TestApp::error(const std::string& name, const nlohmann::json& args) {
    auto reply = shell.call(name, args.is_null() ? nlohmann::json::object() : args);
    EXPECT_FALSE(reply.ok) << name << " unexpectedly answered " << reply.value.dump();
    return reply.error;
}

void TestApp::exec(const std::string& sql) { (*ctx().state->db.lock())->exec(sql); }

}  // namespace quillpad::testing
