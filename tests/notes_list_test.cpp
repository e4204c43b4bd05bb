// The notes-list window's core side: its window, the search index kept in
// step with every writer, literal queries, and the recently deleted notes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "notes/repository.hpp"
#include "notes/schema.hpp"
#include "notes/search_index.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::TestApp;
using Json = nlohmann::json;
using Ids = std::vector<std::string>;

namespace {

struct NotesList : ::testing::Test {
    TestApp app;

    std::string note_with(const std::string& text) {
        return app.ok("create_note_cmd", {{"opts", {{"content", text}}}})["id"];
    }
    Ids search(const std::string& query) { return app.ok("search_notes_cmd", {{"query", query}}); }
    // Only the given note among those the test made (the welcome note aside).
    Ids search_among(const std::string& query, const Ids& made) {
        Ids found;
        for (const auto& id : search(query))
            if (std::find(made.begin(), made.end(), id) != made.end()) found.push_back(id);
        return found;
    }
    // Rows of the index itself holding `text`, whether or not a note still matches them.
    std::string indexed_rows(const std::string& text) {
        auto db = app.ctx().state->db.lock();
        auto stmt = (*db)->prepare("SELECT count(*) FROM notes_fts WHERE notes_fts MATCH ?1");
        stmt->bind(1, std::string_view("\"" + text + "\""));
        return stmt->step() ? stmt->text(0) : "";
    }
    void set_password() {
        app.ok("vault_set_password_cmd", {{"oldPassword", nullptr}, {"newPassword", "pw-123456"}});
    }
    std::string file_bytes(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
};

}  // namespace

TEST_F(NotesList, WindowOpensOnceFromTheTrayThenComesForward) {
    app.shell.tray->on_menu_item("list");
    const auto& w = app.shell.window("notes-list");
    EXPECT_EQ(w.options.url, "index.html#list");
    EXPECT_EQ(w.options.title, "所有便签");
    EXPECT_FALSE(w.options.visible) << "the page shows it when ready";
    EXPECT_TRUE(w.options.decorations);
    EXPECT_TRUE(w.options.resizable);
    EXPECT_TRUE(w.options.centered);
    EXPECT_EQ(std::make_pair(w.options.width, w.options.height), std::make_pair(520.0, 640.0));
    EXPECT_EQ(std::make_pair(w.options.min_width, w.options.min_height), std::make_pair(420.0, 480.0));
    app.shell.requests.clear();
    app.ok("open_notes_list_cmd");
    EXPECT_EQ(app.shell.requests,
              (Ids{"unminimize notes-list", "show notes-list", "focus notes-list"}));
}

TEST_F(NotesList, IndexFollowsEveryWriterOfANote) {
    const auto id = note_with("苹果派 Recipe");
    const Ids just{id}, none{};
    EXPECT_EQ(search_among("苹果派", just), just);
    EXPECT_EQ(search_among("recipe", just), just) << "Latin letters in any case";

    app.ok("save_note_content_cmd", {{"id", id}, {"content", "香蕉船 Banana split"}});
    EXPECT_EQ(search_among("苹果派", just), none);
    EXPECT_EQ(search_among("BANANA", just), just);
    EXPECT_EQ(search_among("香蕉", just), just) << "two characters are scanned";

    app.ok("patch_note_meta_cmd", {{"id", id}, {"patch", {{"todo", true}}}});
    EXPECT_EQ(search_among("香蕉船", just), just);

    set_password();
    app.ok("vault_encrypt_note_cmd", {{"id", id}});
    EXPECT_EQ(indexed_rows("香蕉船"), "0") << "the index holds no encrypted text";
    EXPECT_EQ(search_among("香蕉船", just), just) << "found in memory while unlocked";
    app.ok("vault_lock_cmd");
    EXPECT_EQ(search_among("香蕉船", just), none);
    EXPECT_EQ(search_among("香蕉", just), none);
    EXPECT_EQ(search_among("", just), just) << "still in the whole list";
    app.ok("vault_unlock_cmd", {{"password", "pw-123456"}});
    app.ok("vault_decrypt_note_cmd", {{"id", id}});
    app.ok("vault_lock_cmd");
    EXPECT_EQ(search_among("香蕉船", just), just) << "back in the index once decrypted";

    app.ok("delete_note_cmd", {{"id", id}});
    EXPECT_EQ(search_among("香蕉船", just), none);
    app.ok("restore_note_cmd", {{"id", id}});
    EXPECT_EQ(search_among("香蕉船", just), just);

    // Writers outside the repository, as sync applying a record and purging.
    app.exec("UPDATE notes SET content='同步写入的文字', updated_at=updated_at+1 WHERE id='" + id + "'");
    EXPECT_EQ(search_among("同步写入", just), just);
    EXPECT_EQ(search_among("香蕉船", just), none);
    app.exec("INSERT OR REPLACE INTO notes(id, content) VALUES('" + id + "', '整行替换')");
    EXPECT_EQ(indexed_rows("同步写入"), "0");
    EXPECT_EQ(search_among("整行替换", just), just);
    app.exec("DELETE FROM notes WHERE id='" + id + "'");
    EXPECT_EQ(indexed_rows("整行替换"), "0");
}

TEST_F(NotesList, ResultsComeNewestChangeFirst) {
    const auto older = note_with("共同的词 一");
    const auto newer = note_with("共同的词 二");
    app.exec("UPDATE notes SET updated_at=5 WHERE id='" + older + "'");
    app.exec("UPDATE notes SET updated_at=9 WHERE id='" + newer + "'");
    EXPECT_EQ(search_among("共同的词", {older, newer}), (Ids{newer, older}));
    app.ok("save_note_content_cmd", {{"id", older}, {"content", "共同的词 改过"}});
    EXPECT_EQ(search_among("共同的词", {older, newer}), (Ids{older, newer}));
    EXPECT_EQ(search_among("", {older, newer}), (Ids{older, newer})) << "empty: every live note";
}

TEST_F(NotesList, EncryptedTextNeverReachesTheDatabaseFile) {
    const std::string marker = "MARKER-zq7-秘密文字";
    const auto id = note_with(marker + " first");
    for (const char* neighbour : {"同一页上的邻居", "another neighbour"}) note_with(neighbour);
    app.ok("save_note_content_cmd", {{"id", id}, {"content", marker}});
    set_password();
    app.ok("vault_encrypt_note_cmd", {{"id", id}});
    app.ok("save_note_content_cmd", {{"id", id}, {"content", marker + " sealed edit"}});
    EXPECT_EQ(search_among(marker, {id}), Ids{id});
    app.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    for (const char* file : {"quillpad.db", "quillpad.db-wal"})
        EXPECT_EQ(file_bytes(app.dir / file).find("MARKER-zq7"), std::string::npos) << file;
}

TEST_F(NotesList, QueriesAreSearchedLiterally) {
    struct Case { std::string content, query; };
    const std::string long_text(10000, 'q');
    const Case cases[] = {
        {"他说\"你好\"", "\"你好\""},
        {"星号*在这里", "*"},
        {"前缀 NEAR(冒号", "NEAR("},
        {"右括号)结尾", ")"},
        {"x OR y", "x OR y"},
        {"'; DROP TABLE notes; --", "'; DROP TABLE notes; --"},
        {"col:umn - ^caret", "col:umn - ^caret"},
        {"长文：" + long_text, long_text},
    };
    Ids made;
    for (const auto& c : cases) made.push_back(note_with(c.content));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(search_among(cases[i].query, made), Ids{made[i]}) << cases[i].query.substr(0, 30);
    const std::string unmatched[] = {"NEAR(x y)", "\xED\xA0\x80", "x AND", std::string(10000, '"'),
                                     long_text.substr(0, 40) + "不在其中"};
    for (const auto& query : unmatched)
        EXPECT_EQ(search_among(query, made), Ids{}) << query.substr(0, 9);
    EXPECT_EQ(search_among("x y", made), Ids{}) << "OR is text, not an operator";
}

TEST_F(NotesList, DeletedNotesComeNewestFirstAndRestoreBringsOneBack) {
    const auto first = note_with("先删");
    const auto second = note_with("后删");
    app.ok("delete_note_cmd", {{"id", first}});
    app.ok("delete_note_cmd", {{"id", second}});
    app.exec("UPDATE notes SET updated_at=100 WHERE id='" + first + "'");
    app.exec("UPDATE notes SET updated_at=200 WHERE id='" + second + "'");
    const auto deleted = app.ok("list_deleted_notes_cmd");
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0]["id"], second);
    EXPECT_EQ(deleted[1]["id"], first);
    EXPECT_EQ(deleted[0]["deleted"], true);

    app.shell.events.clear();
    const auto back = app.ok("restore_note_cmd", {{"id", first}});
    EXPECT_EQ(back["deleted"], false);
    EXPECT_GT(back["updatedAt"].get<int64_t>(), 200) << "a newer change than the tombstone";
    EXPECT_TRUE(app.shell.has_window("note-" + first));
    EXPECT_EQ(app.shell.events_named("note://changed").at(0).payload, first);
    EXPECT_EQ(app.ok("list_deleted_notes_cmd"), nlohmann::ordered_json::array({deleted[0]}));
}

TEST_F(NotesList, RestoreRefusesWhatItCannotBringBack) {
    const auto live = note_with("还在");
    struct Case { Json args; std::string error; };
    const Case cases[] = {
        {{{"id", "000000000000000000000000"}}, "便签不存在"},
        {{{"id", live}}, "便签未被删除"},
    };
    for (const auto& c : cases) EXPECT_EQ(app.error("restore_note_cmd", c.args), c.error);
    EXPECT_NE(app.error("restore_note_cmd", Json::object()), "");
    EXPECT_NE(app.error("search_notes_cmd", {{"query", 3}}), "");
}

TEST(SearchIndex, AnOlderDatabaseGainsTheIndexFilledOnce) {
    const auto path = quillpad::testing::make_temp_dir("older-db") / "quillpad.db";
    {
        auto db = notes::Database::open(path);
        db->exec(notes::sql::kSchema);
        db->exec("INSERT INTO notes(id, content) VALUES('old', '升级前的便签')");
        db->exec("INSERT INTO notes(id, content, deleted) VALUES('gone', '升级前的便签', 1)");
    }
    for (int opening = 0; opening < 2; ++opening) {
        auto db = notes::open_database(path);
        const auto found = notes::find_plain_notes(*db, "升级前");
        ASSERT_EQ(found.size(), 1u) << "opening " << opening;
        EXPECT_EQ(found[0].id, "old");
    }
}
