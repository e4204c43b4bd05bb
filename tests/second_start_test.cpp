// Starting the program again asks the running instance for a new note and
// takes back a hotkey that another program may have grabbed meanwhile.
#include <gtest/gtest.h>

#include "app/second_start.hpp"
#include "test_app.hpp"

using quillpad::testing::TestApp;

TEST(SecondStart, RegistersTheHotkeyAfreshAndOpensANewNoteWithTheDefaults) {
    TestApp app;
    app.ok("save_general_config_cmd", {{"general", {{"defaultColor", "green"}}}});
    const auto before = app.ok("list_notes_cmd").size();
    const int unregisters = app.shell.hotkey_unregisters;

    quillpad::app::on_second_start(app.ctx());

    EXPECT_EQ(app.shell.hotkey_unregisters, unregisters + 1);
    EXPECT_EQ(app.shell.hotkeys, std::vector<std::string>{"Ctrl+Alt+N"});
    const auto notes = app.ok("list_notes_cmd");
    ASSERT_EQ(notes.size(), before + 1);
    const auto& created = notes.back();
    EXPECT_EQ(created["color"], "green");
    EXPECT_TRUE(app.shell.has_window("note-" + created["id"].get<std::string>()));
}
