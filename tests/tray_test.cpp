// The tray icon: its menu, its clicks, and what start-up does with it.
#include <gtest/gtest.h>

#include "app/tray.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using platform::TrayClick;

namespace {

// Keeps the shell's order, which the menu test relies on when it compares two results. Searching
// backwards from position 0 can match only at the start, so this is a prefix test.
std::vector<std::string> note_labels(TestApp& app) {
    std::vector<std::string> labels;
    for (const auto& label : app.shell.window_labels())
        if (label.rfind("note-", 0) == 0) labels.push_back(label);
    return labels;
}

}  // namespace

TEST(Tray, BuiltAtStartWithTooltipAndMenuInOrder) {
    TestApp app;
    ASSERT_TRUE(app.shell.tray);
    EXPECT_EQ(app.shell.tray->tooltip, "Tacklo Quillpad — 双击托盘新建便签");
    // Separators have an empty id and label, so comparing the pairs in sequence checks their
    // places too.
    std::vector<std::pair<std::string, std::string>> menu;
    for (const auto& item : app.shell.tray->menu) menu.emplace_back(item.id, item.label);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"new", "新建便签"}, {"", ""}, {"show", "显示全部便签"}, {"hide", "隐藏全部便签"},
        {"list", "所有便签\u2026"}, {"", ""}, {"settings", "设置\u2026"}, {"", ""}, {"quit", "退出"}};
    EXPECT_EQ(menu, expected);
    // After autostart, before the note windows come back.
    const auto& r = app.shell.requests;
    const auto tray_at = std::find(r.begin(), r.end(), "build_tray");
    const auto first_window = std::find_if(r.begin(), r.end(),
                                           [](const std::string& s) { return s.rfind("create ", 0) == 0; });
    // A missing build_tray would give end(), which comes before nothing, so this fails in that
    // case as well.
    EXPECT_LT(tray_at, first_window);
}

TEST(Tray, OnlyALeftDoubleClickCreatesANote) {
    struct Case { TrayClick click; int new_notes; };
    const Case cases[] = {{TrayClick::Left, 0}, {TrayClick::Other, 0}, {TrayClick::LeftDouble, 1}};
    // Each click gets a fresh application. Start-up leaves one live note, so a left double click
    // ends at 2 and the others stay at 1.
    for (const auto& c : cases) {
        TestApp app;
        const auto before = note_labels(app).size();
        app.shell.tray->on_click(c.click);
        EXPECT_EQ(app.live_notes(), 1 + c.new_notes) << static_cast<int>(c.click);
        EXPECT_EQ(note_labels(app).size(), before + c.new_notes);
    }
}

TEST(Tray, MenuItemsActOnNotesAndSettings) {
    TestApp app;
    app.ok("create_note_cmd", {{"opts", nlohmann::json::object()}});
    auto& choose = app.shell.tray->on_menu_item;

    // One note from start-up and one from the command above make two, so this is the third.
    choose("new");
    EXPECT_EQ(app.live_notes(), 3);

    choose("hide");
    // Hidden windows still exist, so all three labels are listed.
    const auto labels = note_labels(app);
    ASSERT_EQ(labels.size(), 3u);
    for (const auto& label : labels) EXPECT_FALSE(app.shell.window(label).visible) << label;

    // This removes the window but not its note, so "show" has to create one window and reveal two.
    // The count of 3 further down confirms that no note was added or lost.
    app.shell.destroy(labels[0]);
    choose("show");
    EXPECT_EQ(note_labels(app), labels);  // the closed window is back
    for (std::size_t i = 1; i < labels.size(); ++i) EXPECT_TRUE(app.shell.window(labels[i]).visible);

    // An unknown id, and the empty id that separators carry, must both do nothing.
    choose("no-such-item");
    choose("");
    EXPECT_EQ(app.live_notes(), 3);
    EXPECT_FALSE(app.shell.has_window("settings"));
    choose("settings");
    EXPECT_EQ(app.shell.window("settings").options.url, "index.html#settings");
}

TEST(Tray, AFailingActionIsDropped) {
    TestApp app;
    // An exception leaving any of the three handlers would end the test here as a failure.
    app.shell.fail_create = true;
    app.shell.tray->on_menu_item("new");
    app.shell.tray->on_click(TrayClick::LeftDouble);
    app.shell.tray->on_menu_item("settings");
    EXPECT_FALSE(app.shell.has_window("settings"));
}

TEST(Tray, AnIconThatCannotBeBuiltFailsStartUp) {
    // Left unstarted so that the failure is in place before startup builds the tray.
    TestApp app(false);
    app.shell.fail_tray = true;
    try {
        app.start();
        FAIL() << "start-up went on without a tray icon";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "托盘图标创建失败: simulated tray failure");
    }
    // The tray comes before the note windows, so a failure there leaves none behind.
    EXPECT_TRUE(note_labels(app).empty());
}

TEST(Tray, NoNotificationAreaIsOneWarningAndStartUpGoesOn) {
    TestApp app(false);
    app.shell.tray_host = false;
    app.start_with_log();
    EXPECT_EQ(note_labels(app).size(), 1u);
    EXPECT_EQ(app.shell.hotkeys, std::vector<std::string>{"Ctrl+Alt+N"});
    const auto log = app.log_text();
    const std::string line =
        "WARN quillpad_lib::tray: 桌面没有系统托盘（通知区域），托盘图标暂不可见；可用全局快捷键新建便签\n";
    // The second search starts one character after the first hit, so it finds only a repeat.
    const auto at = log.find(line);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << log;
}
