// Argument checking and error texts of the command layer.
#include <gtest/gtest.h>

#include "commands/app_error.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;

TEST(CommandTable, MalformedCallsAreRefusedBeforeAnythingChanges) {
    TestApp app;
    const std::string id = app.ok("list_notes_cmd")[0]["id"];
    struct Case { const char* command; Json args; const char* key; };
    const Case cases[] = {
        {"get_note_cmd", Json::object(), "id"},
        {"get_note_cmd", {{"id", 5}}, "id"},
        {"save_note_content_cmd", {{"id", id}}, "content"},
        {"save_note_content_cmd", {{"id", id}, {"content", nullptr}}, "content"},
        {"patch_note_meta_cmd", {{"id", id}, {"patch", {{"fontSize", -1}}}}, "patch"},
        {"patch_note_meta_cmd", {{"id", id}, {"patch", {{"fontSize", 1.5}}}}, "patch"},
        {"patch_note_meta_cmd", {{"id", id}, {"patch", {{"pinned", "yes"}}}}, "patch"},
        {"patch_note_meta_cmd", {{"id", id}, {"patch", "red"}}, "patch"},
        {"create_note_cmd", {{"opts", {{"atX", "left"}}}}, "opts"},
        {"create_note_cmd", Json::object(), "opts"},
        {"upsert_group_cmd", {{"group", {{"id", ""}, {"name", "a"}}}}, "group"},
        {"save_general_config_cmd", {{"general", {{"defaultFontSize", "big"}}}}, "general"},
        {"assign_note_group_cmd", {{"id", id}, {"groupId", 3}}, "groupId"},
    };
    const auto before = app.ok("list_notes_cmd");
    for (const auto& c : cases) {
        const auto text = app.error(c.command, c.args);
        EXPECT_NE(text.find(std::string("`") + c.key + "`"), std::string::npos) << text;
        EXPECT_NE(text.find(c.command), std::string::npos) << text;
    }
    EXPECT_EQ(app.ok("list_notes_cmd"), before);
    EXPECT_EQ(app.ok("list_notes_cmd").size(), 1u);
}

TEST(CommandTable, UnknownCommandAndNonObjectArguments) {
    TestApp app;
    EXPECT_EQ(app.error("no_such_cmd"), "command no_such_cmd not found");
    auto reply = app.shell.call("list_notes_cmd", Json::array());
    EXPECT_FALSE(reply.ok);
}

TEST(CommandTable, EveryPageCommandOfThisBuildIsRegistered) {
    TestApp app;
    for (const char* name :
         {"create_note_cmd", "get_note_cmd", "list_notes_cmd", "note_ready_cmd",
          "save_note_content_cmd", "patch_note_meta_cmd", "delete_note_cmd", "open_note_cmd",
          "show_all_notes_cmd", "hide_all_notes_cmd", "expand_note_cmd", "recollapse_note_cmd",
          "list_groups_cmd", "upsert_group_cmd", "delete_group_cmd", "assign_note_group_cmd",
          "save_sync_config_cmd", "save_templates_config_cmd", "get_config_cmd",
          "save_general_config_cmd", "get_autostart_cmd", "open_settings_cmd", "quit_app_cmd",
          "get_app_info_cmd"})
        EXPECT_TRUE(app.ctx().commands.contains(name)) << name;
}

TEST(AppErrorText, PrefixesByKind) {
    using commands::AppError;
    EXPECT_EQ(AppError::other("便签不存在").display(), "便签不存在");
    EXPECT_EQ(AppError::vault("主密码未解锁").display(), "加密错误: 主密码未解锁");
    EXPECT_EQ(AppError::db("database is locked").display(), "数据库错误: database is locked");
    EXPECT_EQ(AppError::config("无配置目录").display(), "配置错误: 无配置目录");
    EXPECT_EQ(AppError::window("x").display(), "窗口错误: x");
    EXPECT_EQ(AppError::sync("x").display(), "同步错误: x");
    EXPECT_EQ(AppError::io(std::error_code(2, std::generic_category())).display(),
              "IO 错误: No such file or directory (os error 2)");
}
