// The settings commands: store, apply, announce.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "config/config_file.hpp"
#include "platform/os/files.hpp"
#include "test_app.hpp"
#include "test_latch.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;

namespace {
std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

TEST(ConfigCommands, GetConfigIsCompactInFileOrder) {
    TestApp app;
    EXPECT_EQ(app.ok("get_config_cmd").dump(),
              R"({"version":1,"general":{"autoStart":false,"hotkey":"Ctrl+Alt+N",)"
              R"("defaultColor":"amber","defaultFontSize":14,"defaultOpacity":0.98,)"
              R"("newNoteOnTop":false,"deviceName":""},"sync":{"enabled":false,"dir":"",)"
              R"("intervalSec":2},"templates":{"dir":""}})");
}

TEST(ConfigCommands, SaveGeneralAppliesOnlyWhatChanged) {
    TestApp app;
    EXPECT_EQ(app.shell.hotkeys, std::vector<std::string>{"Ctrl+Alt+N"});
    const int unregisters = app.shell.hotkey_unregisters;
    app.ok("save_general_config_cmd", {{"general", {{"defaultColor", "blue"}}}});
    EXPECT_EQ(app.shell.hotkey_unregisters, unregisters);
    EXPECT_EQ(app.shell.autostart_writes, 0);
    EXPECT_EQ(app.shell.events_named("config://changed").size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(app.dir / "config.json"));
    EXPECT_EQ(app.ok("create_note_cmd", {{"opts", Json::object()}})["color"], "blue");

    app.ok("save_general_config_cmd",
           {{"general", {{"hotkey", " Ctrl+Alt+K "}, {"autoStart", true}}}});
    EXPECT_EQ(app.shell.hotkeys, std::vector<std::string>{"Ctrl+Alt+K"});
    EXPECT_TRUE(app.shell.autostart);
    EXPECT_EQ(app.ok("get_config_cmd")["general"]["defaultColor"], "amber");  // reset by omission
    EXPECT_NE(read_file(app.dir / "config.json.bak").find("\"blue\""), std::string::npos);
}

TEST(ConfigCommands, FailedSaveChangesNothing) {
    TestApp app;
    std::filesystem::create_directories(app.dir / "config.json");  // unwritable target
    const auto text =
        app.error("save_general_config_cmd", {{"general", {{"hotkey", "Ctrl+Alt+J"}}}});
    EXPECT_EQ(text.rfind("IO 错误: ", 0), 0u) << text;
    EXPECT_EQ(app.ok("get_config_cmd")["general"]["hotkey"], "Ctrl+Alt+N");
    EXPECT_EQ(app.shell.hotkeys, std::vector<std::string>{"Ctrl+Alt+N"});
    EXPECT_TRUE(app.shell.events_named("config://changed").empty());
}

TEST(ConfigCommands, SyncAndTemplateSectionsAndAppInfo) {
    TestApp app;
    auto signal = std::make_shared<base::WakeSignal>();
    *app.ctx().state->sync_signal.lock() = signal;
    app.ok("save_sync_config_cmd", {{"sync", {{"enabled", true}, {"dir", "/x"}, {"intervalSec", 99}}}});
    EXPECT_TRUE(signal->pending());
    app.ok("save_templates_config_cmd", {{"templates", {{"dir", "/t"}}}});
    auto config = app.ok("get_config_cmd");
    EXPECT_EQ(config["sync"]["intervalSec"], 99);
    EXPECT_EQ(config["templates"]["dir"], "/t");
    EXPECT_TRUE(app.shell.events_named("config://changed").empty());
    auto info = app.ok("get_app_info_cmd");
    std::vector<std::string> keys;
    for (auto it = info.begin(); it != info.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "portable", "configDir"}));
    EXPECT_FALSE(info["portable"]);
    EXPECT_EQ(info["version"], "1.0.0");
    EXPECT_EQ(info["configDir"], platform::path_to_utf8(app.dir));
}

TEST(ConfigCommands, ConcurrentSavesOfDifferentSectionsBothSurvive) {
    TestApp app;
    constexpr int kRounds = 40;
    quillpad::testing::Latch start(2);
    const auto save_many = [&](const char* command, const char* section, const char* prefix) {
        start.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i)
            app.ok(command, {{section, {{"dir", prefix + std::to_string(i)}}}});
    };
    std::thread sync([&] { save_many("save_sync_config_cmd", "sync", "/s"); });
    std::thread templates([&] { save_many("save_templates_config_cmd", "templates", "/t"); });
    sync.join();
    templates.join();

    const std::string last_sync = "/s" + std::to_string(kRounds - 1);
    const std::string last_templates = "/t" + std::to_string(kRounds - 1);
    const auto memory = app.ok("get_config_cmd");
    EXPECT_EQ(memory["sync"]["dir"], last_sync);
    EXPECT_EQ(memory["templates"]["dir"], last_templates);
    const auto file = config::load_config(app.dir);
    EXPECT_EQ(file.sync.dir, last_sync);
    EXPECT_EQ(file.templates.dir, last_templates);
}

// A hotkey that cannot be registered is not stored and nothing says it was
// saved; the previous one stays active.
TEST(ConfigCommands, AHotkeyThatCannotBeRegisteredIsRefusedAndTheOldOneKept) {
    struct Case {
        const char* hotkey;
        const char* reason;
    };
    const Case cases[] = {
        {"Ctrl+Shift+T", "shortcut already taken"},
        {"Ctrl+Bogus+N", "unknown key"},
    };
    for (const auto& c : cases) {
        TestApp app;
        app.shell.taken_hotkey = "Ctrl+Shift+T";
        const auto text = app.error("save_general_config_cmd", {{"general", {{"hotkey", c.hotkey}}}});
        EXPECT_NE(text.find("快捷键未生效"), std::string::npos) << text;
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_NE(text.find("仍使用 Ctrl+Alt+N"), std::string::npos) << text;
        EXPECT_EQ(app.ok("get_config_cmd")["general"]["hotkey"], "Ctrl+Alt+N") << c.hotkey;
        EXPECT_EQ(app.shell.hotkeys, std::vector<std::string>{"Ctrl+Alt+N"}) << c.hotkey;
        EXPECT_TRUE(app.shell.events_named("config://changed").empty()) << c.hotkey;
    }
}
