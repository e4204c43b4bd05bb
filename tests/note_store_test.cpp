// The note database: opening, row mapping, JSON form, fingerprints, ids.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <regex>
#include <set>
#include <stdexcept>

#include "notes/repository.hpp"
#include "notes/schema.hpp"
#include "test_app.hpp"

using namespace quillpad;
using quillpad::testing::make_temp_dir;

namespace {

// Opens a real database file in a temporary directory for each test and calls the repository
// functions on it directly, with no command layer between. Notes go in through insert_note or
// save_note, or as raw SQL when a test needs a value those would not write, and come back through
// get_note. The plain tests in between cover the JSON form, fingerprints and ids, which need no
// database. The directory is declared before the connection because the connection's path is built
// from it.
struct DbFixture : ::testing::Test {
    std::filesystem::path dir = make_temp_dir("db");
    std::unique_ptr<notes::Database> db = notes::open_database(dir / "quillpad.db");
    ~DbFixture() override {
        // Members are destroyed after this body, so without the reset the directory would be
        // removed under an open database.
        db.reset();
        std::filesystem::remove_all(dir);
    }
    notes::Note sample(const std::string& id) {
        notes::Note n;
        n.id = id;
        n.content = "hello";
        n.device = "dev";
        n.content_hash = notes::content_fingerprint(n.content, false);
        n.created_at = n.updated_at = 1000;
        return n;
    }
};

}  // namespace

TEST_F(DbFixture, ReopeningKeepsRowsAndSchemaScriptIsIdempotent) {
    notes::insert_note(*db, sample("a"));
    // Closes first: the assignment alone would open the second connection before letting go of the
    // first.
    db.reset();
    db = notes::open_database(dir / "quillpad.db");
    ASSERT_TRUE(notes::get_note(*db, "a"));
    EXPECT_EQ(notes::list_live_notes(*db).size(), 1u);
    auto stmt = db->prepare("PRAGMA journal_mode");
    ASSERT_TRUE(stmt->step());
    EXPECT_EQ(stmt->text(0), "wal");
}

TEST_F(DbFixture, FullRecordRoundTripsThroughInsertAndSave) {
    // The values are set away from a plain note's, and ox, oy, ow and oh all differ, so a column
    // that is skipped or swapped shows up in the comparison of whole records.
    notes::Note n = sample("full");
    n.color = "blue";
    n.font_size = 20;
    n.opacity = 0.5;
    n.pinned = true;
    n.x = 1.5, n.y = -2, n.width = 300, n.height = 340;
    n.ox = 10, n.oy = 20, n.ow = 30, n.oh = 40;
    n.collapsed = true;
    n.edge = "left";
    n.todo = true;
    // A negative time is a real value and must not be read as "no reminder".
    n.remind_at = -5;
    n.remind_fired = true;
    n.group_id = "g";
    n.encrypted = true;
    n.readonly = true;
    n.source = "template:x";
    n.deleted = true;
    n.created_at = 7;
    n.updated_at = 9;
    notes::insert_note(*db, n);
    EXPECT_EQ(*notes::get_note(*db, "full"), n);
    n.content = "changed";
    n.created_at = 12345;  // never written by a save
    // The save has to write NULL here; skipping an absent value would leave "left" in the row.
    n.edge.reset();
    notes::save_note(*db, n);
    auto back = *notes::get_note(*db, "full");
    EXPECT_EQ(back.content, "changed");
    EXPECT_FALSE(back.edge);
    EXPECT_EQ(back.created_at, 7);
}

TEST_F(DbFixture, ReadingRulesForStoredValues) {
    // x is left out and reads as absent, while the whole number 1 reads as a double.
    db->exec("INSERT INTO notes (id, opacity, y, device, content_hash) VALUES ('i', 1, 5.5, '', '')");
    auto n = *notes::get_note(*db, "i");
    EXPECT_DOUBLE_EQ(n.opacity, 1.0);
    EXPECT_FALSE(n.x);
    EXPECT_EQ(n.y, 5.5);
    EXPECT_FALSE(n.locked);
    db->exec("UPDATE notes SET encrypted=1 WHERE id='i'");
    // The repository does not judge whether a note can be read; an encrypted row comes back with
    // locked unset, and get_note_cmd fills that in.
    EXPECT_FALSE(notes::get_note(*db, "i")->locked);
    // 4294967311 is 2^32 + 15, so 15 remains.
    db->exec("UPDATE notes SET font_size=4294967311 WHERE id='i'");
    EXPECT_EQ(notes::get_note(*db, "i")->font_size, 15u);  // low 32 bits
}

// SQLite column types are affinities: text that cannot be converted is kept as text, so a number
// column may hold 'soon' and the reader has to check what it gets.
TEST_F(DbFixture, WrongStorageClassIsADatabaseErrorNotACrash) {
    const char* cases[] = {
        "UPDATE notes SET remind_at='soon' WHERE id='w'",
        "UPDATE notes SET content=X'00' WHERE id='w'",
        "UPDATE notes SET pinned='yes' WHERE id='w'",
        "UPDATE notes SET opacity='x' WHERE id='w'",
    };
    for (const char* sql : cases) {
        // A fresh row per case, so the error comes from this statement's column and not from an
        // earlier one.
        db->exec("DELETE FROM notes");
        notes::insert_note(*db, sample("w"));
        db->exec(sql);
        EXPECT_THROW(notes::get_note(*db, "w"), notes::DbError) << sql;
    }
}

TEST(NoteJson, HasAll29MembersInOrderWithNullsForAbsentValues) {
    notes::Note n;
    n.id = "x";
    n.y = 3;
    const auto j = notes::to_json(n);
    std::vector<std::string> keys;
    // Iteration gives the order the members were added, which a JSON type that sorts its keys
    // would not keep.
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    const std::vector<std::string> expected = {
        "id", "content", "color", "fontSize", "opacity", "pinned", "x", "y", "width", "height",
        "ox", "oy", "ow", "oh", "collapsed", "edge", "todo", "remindAt", "remindFired",
        "groupId", "encrypted", "readonly", "source", "deleted", "device", "contentHash",
        "createdAt", "updatedAt", "locked"};
    EXPECT_EQ(keys, expected);
    // An absent value is a null member, not a missing one.
    EXPECT_TRUE(j["x"].is_null());
    EXPECT_EQ(j["y"], 3.0);
    for (const char* k : {"remindAt", "groupId", "edge", "source"}) EXPECT_TRUE(j[k].is_null());
}

TEST(Fingerprint, FoldsLineEndsAndTrailingSpaceButNotTheMode) {
    const auto crlf = notes::content_fingerprint("a\r\nb  ", false);
    EXPECT_EQ(crlf, notes::content_fingerprint("a\nb", false));
    // Unicode spaces and separators at the end are dropped as well as ASCII ones.
    EXPECT_EQ(notes::content_fingerprint("a\u3000\u00A0\u2029\t", false),
              notes::content_fingerprint("a", false));
    EXPECT_NE(crlf, notes::content_fingerprint("a\nb", true));
    // Leading space is part of the text and changes the hash.
    EXPECT_NE(notes::content_fingerprint(" a", false), notes::content_fingerprint("a", false));
    // A fixed digest pins the hashed bytes; the comparisons above would still hold if both sides
    // changed together, but hashes already stored would no longer match.
    EXPECT_EQ(crlf, "3be46530d6cd24f8dcb0ff551417993f63e4963f80b605b33b91d91984dd55e3");  // SHA-256 of "N\x01a\nb"
    EXPECT_TRUE(std::regex_match(crlf, std::regex("[0-9a-f]{64}")));
}

TEST(NoteIds, Are24LowercaseHexDigitsAndDistinct) {
    std::set<std::string> ids;
    for (int i = 0; i < 200; ++i) {
        const auto id = notes::new_note_id();
        EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{24}"))) << id;
        // The set swallows duplicates, so a size below 200 means two ids were equal.
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 200u);
}

TEST_F(DbFixture, KeyValueHelpers) {
    EXPECT_FALSE(notes::kv_get(*db, "device_id"));
    notes::kv_set(*db, "device_id", "one");
    // The second write to a key replaces its value.
    notes::kv_set(*db, "device_id", "two");
    EXPECT_EQ(notes::kv_get(*db, "device_id"), "two");
}

namespace {
// A statement that is mid-run holds a read snapshot, which keeps the
// write-ahead log from being checkpointed.
bool any_statement_running(notes::Database& db) {
    // Starting from null, this walks every prepared statement of the connection. Busy means
    // stepped at least once and neither finished nor reset.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s))
        if (sqlite3_stmt_busy(s)) return true;
    return false;
}
}  // namespace

TEST_F(DbFixture, ReadersThatStopEarlyOrThrowLeaveNoStatementRunning) {
    notes::insert_note(*db, sample("a"));
    // A second row, so that stopping after the first leaves the statement unfinished.
    notes::insert_note(*db, sample("b"));
    notes::kv_set(*db, "device_id", "one");
    struct Case {
        const char* name;
        std::function<void()> read;
    };
    const Case cases[] = {
        {"kv_get returns with its row", [&] { EXPECT_EQ(notes::kv_get(*db, "device_id"), "one"); }},
        {"a reader returns after the first row",
         [&] { EXPECT_TRUE(db->prepare("SELECT id FROM notes")->step()); }},
        {"a reader throws mid-loop", [&] {
             // Unwinding destroys rows before the handler is entered, so the check below runs
             // after the statement was given up.
             try {
                 auto rows = db->prepare(notes::sql::kSelectAll);
                 while (rows->step()) throw std::runtime_error("stop");
             } catch (const std::runtime_error&) {
             }
         }},
    };
    for (const auto& c : cases) {
        c.read();
        // Checked after each reader, so the message names the one that left a statement running.
        EXPECT_FALSE(any_statement_running(*db)) << c.name;
    }
}
