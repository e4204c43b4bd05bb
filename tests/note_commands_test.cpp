// Note commands through the command table, as a page calls them.
#include <gtest/gtest.h>

#include <thread>

#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "test_app.hpp"
#include "test_env.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;

namespace {

struct NoteCommands : ::testing::Test {
    TestApp app;  // starts with the welcome note at (148, 148)
    std::string welcome_id() { return app.ok("list_notes_cmd")[0]["id"]; }
    Json create(const Json& opts = Json::object()) { return app.ok("create_note_cmd", {{"opts", opts}}); }
};

}  // namespace

TEST_F(NoteCommands, CreateUsesDefaultsAndOpensAHiddenWindow) {
    app.exec("DELETE FROM notes");
    auto n = create();
    EXPECT_EQ(n["x"], 148.0);
    EXPECT_EQ(n["y"], 148.0);
    EXPECT_EQ(n["width"], 300.0);
    EXPECT_EQ(n["height"], 340.0);
    EXPECT_EQ(n["color"], "amber");
    EXPECT_EQ(n["fontSize"], 14);
    EXPECT_EQ(n["opacity"], 0.98);
    EXPECT_EQ(n["createdAt"], n["updatedAt"]);
    auto& w = app.shell.window("note-" + n["id"].get<std::string>());
    EXPECT_FALSE(w.visible);
    EXPECT_EQ(w.options.url, "index.html#note/" + n["id"].get<std::string>());
    EXPECT_TRUE(app.shell.events_named("note://changed").empty());
}

TEST_F(NoteCommands, CascadePlacementTable) {
    struct Case { double x, y; Json opts; double want_x, want_y; };
    const Case cases[] = {
        {1590, 100, Json::object(), 120, 128},
        {100, 790, Json::object(), 128, 120},
        {100, 100, {{"atX", 500}}, 500, 128},
        {100, 100, {{"atX", 5}, {"atY", 6}}, 5, 6},
        {100, 100, {{"atY", nullptr}}, 128, 128},
    };
    for (const auto& c : cases) {
        app.exec("DELETE FROM notes");
        auto first = create();
        app.exec("UPDATE notes SET x=" + std::to_string(c.x) + ", y=" + std::to_string(c.y));
        auto next = create(c.opts);
        EXPECT_EQ(next["x"], c.want_x) << c.opts.dump();
        EXPECT_EQ(next["y"], c.want_y) << c.opts.dump();
    }
}

TEST_F(NoteCommands, CreateStillStoresTheNoteWhenItsWindowFails) {
    app.shell.fail_create = true;
    const auto text = app.error("create_note_cmd", {{"opts", Json::object()}});
    EXPECT_EQ(text.rfind("窗口错误: 创建便签窗口失败: ", 0), 0u) << text;
    EXPECT_EQ(app.ok("list_notes_cmd").size(), 2u);
}

TEST_F(NoteCommands, SaveContentStoresTextExactlyAndAnnounces) {
    const auto id = welcome_id();
    const std::string tail = "\r\n  🎉 ｅ\u200d\u0000 end  \t";
    std::string big(notes::kMaxNoteTextBytes - tail.size(), 'x');  // as long as a note may be
    big += tail;
    auto saved = app.ok("save_note_content_cmd", {{"id", id}, {"content", big}});
    EXPECT_EQ(app.ok("get_note_cmd", {{"id", id}})["content"], big);
    EXPECT_EQ(saved["contentHash"], notes::content_fingerprint(big, false));
    EXPECT_EQ(app.shell.events_named("note://changed").back().payload, id);
}

TEST_F(NoteCommands, EditsOfMissingReadOnlyAndLockedNotesAreRefused) {
    const auto id = welcome_id();
    EXPECT_EQ(app.error("save_note_content_cmd", {{"id", "nope"}, {"content", "x"}}), "便签不存在");
    EXPECT_EQ(app.error("delete_note_cmd", {{"id", "nope"}}), "便签不存在");
    EXPECT_EQ(app.error("get_note_cmd", {{"id", "nope"}}), "便签不存在");
    app.exec("UPDATE notes SET readonly=1, updated_at=5");
    EXPECT_EQ(app.error("save_note_content_cmd", {{"id", id}, {"content", "x"}}),
              "企业下发便签为只读，不能修改");
    EXPECT_EQ(app.error("patch_note_meta_cmd", {{"id", id}, {"patch", {{"pinned", true}}}}),
              "企业下发便签为只读，不能修改");
    EXPECT_EQ(app.ok("get_note_cmd", {{"id", id}})["updatedAt"], 5);
    app.exec("UPDATE notes SET readonly=0, encrypted=1, content=''");
    EXPECT_EQ(app.error("save_note_content_cmd", {{"id", id}, {"content", "x"}}),
              "加密错误: 主密码未解锁");
    auto page = app.ok("get_note_cmd", {{"id", id}});
    EXPECT_TRUE(page["locked"]);
    EXPECT_EQ(page["content"], "");
}

TEST_F(NoteCommands, EncryptedNoteStoresCipherTextWhenUnlocked) {
    const auto id = welcome_id();
    app.exec("UPDATE notes SET encrypted=1, content=''");
    app.ctx().state->vault_key.lock()->emplace(vault::Key{1, 2, 3});
    auto saved = app.ok("save_note_content_cmd", {{"id", id}, {"content", "secret"}});
    EXPECT_EQ(saved["content"], "");
    EXPECT_FALSE(saved["locked"]);
    auto page = app.ok("get_note_cmd", {{"id", id}});
    EXPECT_EQ(page["content"], "secret");
    EXPECT_FALSE(page["locked"]);
    app.ctx().state->vault_key.lock()->emplace(vault::Key{9});
    EXPECT_TRUE(app.ok("get_note_cmd", {{"id", id}})["locked"]);
}

TEST_F(NoteCommands, PatchClampsAndLeavesAbsentMembers) {
    const auto id = welcome_id();
    app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"groupId", "g1"}}}});
    struct Case { Json patch; const char* key; Json want; };
    const Case cases[] = {
        {{{"fontSize", 5}}, "fontSize", 11}, {{{"fontSize", 40}}, "fontSize", 32},
        {{{"opacity", 0.1}}, "opacity", 0.3}, {{{"opacity", 2}}, "opacity", 1.0},
        {{{"groupId", nullptr}}, "groupId", "g1"}, {{{"color", "blue"}}, "color", "blue"},
    };
    for (const auto& c : cases) {
        auto saved = app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", c.patch}});
        EXPECT_EQ(saved[c.key], c.want) << c.patch.dump();
    }
    const auto before = app.ok("get_note_cmd", {{"id", id}})["contentHash"];
    auto todo = app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"todo", true}}}});
    EXPECT_NE(todo["contentHash"], before);
    app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"pinned", true}}}});
    EXPECT_TRUE(app.shell.window("note-" + id).on_top);
}

TEST_F(NoteCommands, DeleteKeepsATombstoneAndDestroysTheWindow) {
    const auto id = welcome_id();
    app.exec("UPDATE notes SET collapsed=1, edge='left'");
    EXPECT_TRUE(app.ok("delete_note_cmd", {{"id", id}}).is_null());
    auto gone = app.ok("get_note_cmd", {{"id", id}});
    EXPECT_TRUE(gone["deleted"]);
    EXPECT_FALSE(gone["collapsed"]);
    EXPECT_TRUE(gone["edge"].is_null());
    EXPECT_TRUE(app.ok("list_notes_cmd").empty());
    EXPECT_FALSE(app.shell.has_window("note-" + id));
}

TEST_F(NoteCommands, DeviceNameFallsBackWhenSettingIsBlank) {
    const auto id = welcome_id();
    app.ctx().state->config.lock()->general.device_name = "  Office ";
    EXPECT_EQ(app.ok("save_note_content_cmd", {{"id", id}, {"content", "a"}})["device"], "Office");
    app.ctx().state->config.lock()->general.device_name = "   ";
    quillpad::testing::set_env("COMPUTERNAME", "DESK-7");
    EXPECT_EQ(app.ok("save_note_content_cmd", {{"id", id}, {"content", "b"}})["device"], "DESK-7");
    quillpad::testing::unset_env("COMPUTERNAME");
}

TEST_F(NoteCommands, ConcurrentContentAndRectangleSavesBothSurvive) {
    const auto id = welcome_id();
    for (int round = 0; round < 200; ++round) {
        const std::string text = "round " + std::to_string(round);
        std::thread typist([&] { app.ok("save_note_content_cmd", {{"id", id}, {"content", text}}); });
        std::thread mover([&] {
            notes::update_note(app.ctx().notes, id, [&](notes::Note& n) {
                n.x = round;
                return true;
            });
        });
        typist.join();
        mover.join();
        auto n = app.ok("get_note_cmd", {{"id", id}});
        ASSERT_EQ(n["content"], text);
        ASSERT_EQ(n["x"], double(round));
    }
}
