// The global hotkey's register steps and the autostart rules.
#include <gtest/gtest.h>

#include <fstream>

#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;

namespace {

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

void write_config(const std::filesystem::path& dir, const std::string& json) {
    std::ofstream(dir / "config.json") << json;
}

}  // namespace

TEST(Hotkey, RegisterStepsForEachKindOfText) {
    struct Case {
        const char* name;
        const char* text;
        bool saved;  // else refused, the previous hotkey kept
        std::vector<std::string> registered;
        const char* warning;  // the one WARN line, or nothing
    };
    const Case cases[] = {
        {"blank", " \t ", true, {}, nullptr},
        {"spaces around", " Ctrl+Alt+K ", true, {"Ctrl+Alt+K"}, nullptr},
        {"unparsable", " Ctrl+Bogus ", false,
         {"Ctrl+Alt+N"},
         "WARN quillpad_lib::shortcuts: 快捷键  Ctrl+Bogus  未生效: unknown key Ctrl+Bogus\n"},
        {"taken", " Ctrl+Alt+T ", false,
         {"Ctrl+Alt+N"},
         "WARN quillpad_lib::shortcuts: 快捷键  Ctrl+Alt+T  未生效: shortcut already taken\n"},
    };
    for (const auto& c : cases) {
        TestApp app(false);
        app.shell.taken_hotkey = "Ctrl+Alt+T";
        app.start_with_log();
        ASSERT_EQ(app.shell.hotkeys, std::vector<std::string>{"Ctrl+Alt+N"});
        // Only a hotkey that works is reported as saved.
        const nlohmann::json args = {{"general", {{"hotkey", c.text}}}};
        if (c.saved)
            app.ok("save_general_config_cmd", args);
        else
            EXPECT_NE(app.error("save_general_config_cmd", args).find("仍使用 Ctrl+Alt+N"), std::string::npos);
        EXPECT_EQ(app.ok("get_config_cmd")["general"]["hotkey"], c.saved ? c.text : "Ctrl+Alt+N") << c.name;
        EXPECT_EQ(app.shell.hotkeys, c.registered) << c.name;
        const auto log = app.log_text();
        EXPECT_EQ(count_of(log, "WARN quillpad_lib::shortcuts"), c.warning ? 1u : 0u) << c.name << log;
        if (c.warning) EXPECT_NE(log.find(c.warning), std::string::npos) << c.name << log;
    }
}

TEST(Hotkey, PressCreatesANoteAndItsWindow) {
    TestApp app;
    ASSERT_TRUE(app.shell.press_hotkey);
    app.shell.press_hotkey();
    EXPECT_EQ(app.live_notes(), 2);
    EXPECT_EQ(app.shell.count_requests("create note-"), 2);
}

TEST(Autostart, EnabledAtStartOnlyWhenWished) {
    struct Case {
        const char* name;
        const char* config;
        bool registered_before;
        bool registered_after;
        int writes;
    };
    const Case cases[] = {
        {"wished", R"({"general":{"autoStart":true}})", false, true, 1},
        {"wished and there", R"({"general":{"autoStart":true}})", true, true, 1},
        {"not wished, left alone", R"({"general":{"autoStart":false}})", true, true, 0},
        {"not wished, not there", R"({"general":{"autoStart":false}})", false, false, 0},
    };
    for (const auto& c : cases) {
        TestApp app(false);
        write_config(app.dir, c.config);
        app.shell.autostart = c.registered_before;
        app.start();
        EXPECT_EQ(app.shell.autostart, c.registered_after) << c.name;
        EXPECT_EQ(app.shell.autostart_writes, c.writes) << c.name;
    }
}

TEST(Autostart, SavingRemovesItOnlyOnAChangeFromOnToOff) {
    struct Case {
        const char* name;
        bool wished_before;
        bool wished_now;
        bool registered_after;
        int writes;
    };
    // The registration exists in every case; only turning the wish off removes it.
    const Case cases[] = {
        {"on to off", true, false, false, 1},
        {"off to off", false, false, true, 0},
        {"on to on", true, true, true, 0},
        {"off to on", false, true, true, 1},
    };
    for (const auto& c : cases) {
        TestApp app(false);
        write_config(app.dir, c.wished_before ? R"({"general":{"autoStart":true}})"
                                              : R"({"general":{"autoStart":false}})");
        app.shell.autostart = true;
        app.start();
        const int writes_at_start = app.shell.autostart_writes;
        app.ok("save_general_config_cmd", {{"general", {{"autoStart", c.wished_now}}}});
        EXPECT_EQ(app.shell.autostart, c.registered_after) << c.name;
        EXPECT_EQ(app.shell.autostart_writes - writes_at_start, c.writes) << c.name;
    }
}

TEST(Autostart, QueryShowsTheFactNotTheWish) {
    TestApp app;
    app.shell.autostart = true;  // registered, though the setting says no
    EXPECT_EQ(app.ok("get_autostart_cmd"), true);
    app.shell.autostart = false;
    app.ok("save_general_config_cmd", {{"general", {{"autoStart", true}}}});
    app.shell.autostart = false;  // the system lost it again
    EXPECT_EQ(app.ok("get_autostart_cmd"), false);
    app.shell.autostart_query_fails = true;
    app.shell.autostart = true;
    EXPECT_EQ(app.ok("get_autostart_cmd"), false);
}
