#pragma once
// A started application on a temporary data folder and a fake shell.
#include <filesystem>
#include <memory>
#include <string>

#include "app/app_context.hpp"
#include "app/application.hpp"
#include "fake_shell/fake_shell.hpp"

namespace quillpad::testing {

std::filesystem::path make_temp_dir(const std::string& name);

struct TestApp {
    explicit TestApp(bool start = true);
    ~TestApp();
    void start();
    // Ends the application and starts a new one on the same data folder, as
    // after quitting and starting the program again: no window is left over.
    void restart();
    // Starts with logging into the data folder's logs/ (for WARN lines).
    void start_with_log();
    // Every log line written so far.
    std::string log_text();
    // How many notes are live in the database.
    int live_notes();

    std::filesystem::path dir;
    FakeShell shell;
    std::unique_ptr<app::Application> app;
    app::AppContext& ctx() { return *app->context(); }
    // Calls a command; fails the test on an error answer.
    nlohmann::ordered_json ok(const std::string& name, const nlohmann::json& args = {});
    // Calls a command that must fail; returns the error text.
    std::string error(const std::string& name, const nlohmann::json& args = {});
    // Runs SQL directly on the note database.
    void exec(const std::string& sql);
};

}  // namespace quillpad::testing
