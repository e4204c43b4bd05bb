// Folder sync: the record format and its reading rules, the folder's safety,
// push and pull between computers, and a randomized run of three computers.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstddef>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "commands/app_error.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "sync/key_salt.hpp"
#include "sync/record_files.hpp"
#include "sync/sync_engine.hpp"
#include "sync/sync_record.hpp"
#include "vault/master_key.hpp"
#include "vault/note_keys.hpp"
#include "log_capture.hpp"
#include "platform/os/files.hpp"
#include "skip_on.hpp"
#include "test_app.hpp"
#include "write_time.hpp"

using namespace quillpad;
using quillpad::testing::LogCapture;
using quillpad::testing::make_temp_dir;
using quillpad::platform::path_to_utf8;
using quillpad::testing::TestApp;
using Json = nlohmann::json;
namespace fs = std::filesystem;

namespace {

constexpr int64_t kDay = 86'400'000;

sync::SyncRecord full_record() {
    sync::SyncRecord r;
    notes::Note& n = r.note;
    n.id = "0123456789abcdef01234567";
    n.content = "买菜\n\"牛奶\"";
    n.color = "mint";
    n.font_size = 16;
    n.opacity = 0.5;
    n.pinned = true;
    n.x = 10, n.y = 20.5, n.width = 300, n.height = 200;
    n.ox = 1, n.oy = 2, n.ow = 3, n.oh = 4;
    n.collapsed = true;
    n.edge = "left";
    n.todo = true;
    n.remind_at = 1'700'000'000'000;
    n.remind_fired = false;
    n.group_id = "g1";
    n.encrypted = true;
    n.readonly = false;
    n.source = "template:a";
    n.deleted = false;
    n.device = "书房";
    n.content_hash = "ab";
    n.created_at = 1;
    n.updated_at = 2;
    r.cipher = "AAEC";
    r.device_id = std::string(48, 'd');
    return r;
}

const std::string kGoldenRecord =
    R"({"id":"0123456789abcdef01234567","content":"买菜\n\"牛奶\"","cipher":"AAEC","color":"mint",)"
    R"("fontSize":16,"opacity":0.5,"pinned":true,"x":10.0,"y":20.5,"width":300.0,"height":200.0,)"
    R"("ox":1.0,"oy":2.0,"ow":3.0,"oh":4.0,"collapsed":true,"edge":"left","todo":true,)"
    R"("remindAt":1700000000000,"remindFired":false,"groupId":"g1","encrypted":true,)"
    R"("readonly":false,"source":"template:a","deleted":false,)"
    R"("deviceId":"dddddddddddddddddddddddddddddddddddddddddddddddd","device":"书房",)"
    R"("contentHash":"ab","createdAt":1,"updatedAt":2})";

// The golden record with one member's JSON text replaced ("" drops it).
std::string golden_with(const std::string& key, const std::string& value) {
    auto j = nlohmann::ordered_json::parse(kGoldenRecord);
    if (value.empty()) j.erase(key);
    else j[key] = nlohmann::ordered_json::parse(value);
    return j.dump();
}

TEST(SyncRecord, WritesTheThirtyMembersInOrderAndReadsBothForms) {
    EXPECT_EQ(sync::serialize_record(full_record()), kGoldenRecord);
    EXPECT_EQ(sync::parse_record(kGoldenRecord), full_record());
    nlohmann::ordered_json as_array = nlohmann::ordered_json::array();
    const auto as_object = nlohmann::ordered_json::parse(kGoldenRecord);
    for (const auto& value : as_object) as_array.push_back(value);
    EXPECT_EQ(sync::parse_record("  \n" + as_array.dump()), full_record());
}

// The base goes after the 30 members; readers that do not know it skip it,
// and a record without it (an earlier writer's) reads with none.
TEST(SyncRecord, TheBaseVersionIsTwoMembersAfterTheThirty) {
    auto with_base = full_record();
    with_base.base = sync::BaseVersion{7, "cd"};
    const std::string text = sync::serialize_record(with_base);
    EXPECT_EQ(text, kGoldenRecord.substr(0, kGoldenRecord.size() - 1) + R"(,"baseAt":7,"baseHash":"cd"})");
    EXPECT_EQ(sync::parse_record(text), with_base);
    EXPECT_EQ(sync::parse_record(kGoldenRecord)->base, std::nullopt);
    EXPECT_EQ(sync::parse_record(golden_with("baseAt", "7"))->base, std::nullopt);  // half a base
}

TEST(SyncRecord, MissingOptionalMembersReadAsEmpty) {
    auto j = nlohmann::ordered_json::parse(kGoldenRecord);
    for (const char* key : {"x", "y", "width", "height", "ox", "oy", "ow", "oh", "edge", "remindAt",
                            "groupId", "source", "cipher"})
        j.erase(key);
    j["extra"] = {1, 2};
    const auto r = sync::parse_record(j.dump());
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->cipher || r->note.x || r->note.oh || r->note.edge || r->note.remind_at ||
                 r->note.group_id || r->note.source);
}

TEST(SyncRecord, RejectsEveryMalformedText) {
    struct Case {
        const char* what;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"not JSON", "hello"},
        {"a number", "42"},
        {"a string", "\"x\""},
        {"a second value after the record", kGoldenRecord + " {}"},
        {"missing updatedAt", golden_with("updatedAt", "")},
        {"missing deviceId", golden_with("deviceId", "")},
        {"fontSize as text", golden_with("fontSize", "\"16\"")},
        {"negative fontSize", golden_with("fontSize", "-1")},
        {"fontSize past 32 bits", golden_with("fontSize", "4294967296")},
        {"fractional updatedAt", golden_with("updatedAt", "1.5")},
        {"updatedAt past 64 bits", golden_with("updatedAt", "18446744073709551615")},
        {"pinned as number", golden_with("pinned", "1")},
        {"x as text", golden_with("x", "\"1\"")},
        {"cipher as number", golden_with("cipher", "7")},
        {"id with a slash", golden_with("id", "\"a/b\"")},
        {"id of dots", golden_with("id", "\"..\"")},
        {"id with a backslash", golden_with("id", "\"a\\\\b\"")},
        {"id with NUL", golden_with("id", "\"a\\u0000b\"")},
        {"empty id", golden_with("id", "\"\"")},
        {"id of 10,000 characters", golden_with("id", "\"" + std::string(10'000, 'a') + "\"")},
        {"a repeated member", kGoldenRecord.substr(0, kGoldenRecord.size() - 1) + R"(,"id":"x"})"},
        {"an array of 29 values", "[" + std::string(28 * 2, ' ') + "]"},
        {"baseAt as text", golden_with("baseAt", "\"7\"")},
        {"baseHash as number", golden_with("baseHash", "7")},
    };
    for (const auto& c : cases) EXPECT_FALSE(sync::parse_record(c.text)) << c.what;
}

TEST(SyncRecord, Base64IsStandardAndStrict) {
    const std::vector<uint8_t> bytes = {0, 1, 2, 250, 251};
    EXPECT_EQ(sync::encode_base64(bytes), "AAEC+vs=");
    EXPECT_EQ(sync::decode_base64("AAEC+vs="), bytes);
    EXPECT_EQ(sync::decode_base64(""), std::vector<uint8_t>{});
    for (const char* bad : {"AAE", "AA=C", "AA-_", "A===", "@@@@", "AAEC+vs"})
        EXPECT_FALSE(sync::decode_base64(bad)) << bad;
}

// Spare bits set in the last character before the padding: the same bytes
// under a second spelling.
TEST(SyncRecord, Base64WithSpareBitsSetIsRefused) {
    for (const char* bad : {"QR==", "AAEC+vt=", "AAEC+vs/AB=="})
        EXPECT_FALSE(sync::decode_base64(bad)) << bad;
}

// What a remembering reader gives, as values to compare with a full read.
std::vector<sync::SyncRecord> values(const std::vector<const sync::SyncRecord*>& records) {
    std::vector<sync::SyncRecord> out;
    for (const auto* r : records) out.push_back(*r);
    return out;
}

std::string read_text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

struct SyncFolder : ::testing::Test {
    fs::path root = make_temp_dir("同步 根 root");
    fs::path outside = make_temp_dir("sync-outside");
    ~SyncFolder() override {
        fs::remove_all(root);
        fs::remove_all(outside);
    }
    void put(const std::string& name, const std::string& text) {
        fs::create_directories(root / "notes");
        std::ofstream(root / "notes" / name, std::ios::binary) << text;
    }
    static std::string read(const fs::path& p) { return read_text(p); }
};

TEST_F(SyncFolder, ReadsOnlyWellFormedRecordFiles) {
    put("good.json", kGoldenRecord);
    for (const char* name : {"abc.json.tmp-1", ".0123456789abcdef01234567.tmp-00aa", "abc.JSON", ".json"})
        put(name, kGoldenRecord);
    put("junk.json", "not json");
    put("shape.json", "[1,2,3]");
    put("bad-id.json", golden_with("id", "\"../x\""));
    fs::create_directories(root / "notes" / "x.json");
#ifndef _WIN32  // Wine makes no symbolic links
    fs::create_symlink("/etc/passwd", root / "notes" / "passwd.json");
    fs::create_symlink(root / "notes" / "good.json", root / "notes" / "link.json");
#endif
    std::ofstream(root / "notes" / "huge.json").close();
    fs::resize_file(root / "notes" / "huge.json", sync::kMaxRecordBytes + 1);  // sparse: never read whole
    const auto records = sync::read_all_records(root);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0], full_record());
    EXPECT_TRUE(sync::read_all_records(root / "missing").empty());
}

TEST_F(SyncFolder, UnchangedFilesAreNotReadAgain) {
    sync::RecordReader reader;
    auto second = full_record();
    second.note.id = "b";
    put("a.json", kGoldenRecord);
    put("b.json", sync::serialize_record(second));
    EXPECT_EQ(values(reader.read_all(root)), sync::read_all_records(root, false));
    EXPECT_EQ(reader.files_read(), 2u);
    EXPECT_EQ(values(reader.read_all(root)), sync::read_all_records(root, false));
    EXPECT_EQ(reader.files_read(), 0u);
    second.note.content = "changed";
    second.note.content_hash = "changed";
    sync::write_record(root, second);
    fs::remove(root / "notes" / "a.json");
    const auto now = reader.read_all(root);
    EXPECT_EQ(values(now), sync::read_all_records(root, false));
    EXPECT_EQ(reader.files_read(), 1u);
    EXPECT_EQ(reader.last_read("b")->note.content_hash, "changed");
    // What is kept is what decisions need; the text is read when taken.
    EXPECT_EQ(reader.last_read("b")->note.content, "");
    ASSERT_EQ(now.size(), 1u);
    EXPECT_EQ(reader.read_whole(now[0]), second);
}

TEST_F(SyncFolder, WritingNeverReachesOutsideTheNotesFolder) {
    const auto record = full_record();
    const std::string target = record.note.id + ".json";
#ifndef _WIN32  // Wine makes no symbolic links
    // A link in the record's place is replaced, its target left alone.
    std::ofstream(outside / "victim") << "keep";
    fs::create_directories(root / "notes");
    fs::create_symlink(outside / "victim", root / "notes" / target);
    sync::write_record(root, record);
    EXPECT_EQ(read(outside / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(root / "notes" / target));
    EXPECT_EQ(read(root / "notes" / target), kGoldenRecord);

    // A notes folder that is a link elsewhere is not written through.
    const fs::path other = make_temp_dir("sync-other");
    fs::create_symlink(outside, other / "notes");
    EXPECT_THROW(sync::write_record(other, record), commands::AppError);
    EXPECT_FALSE(fs::exists(outside / target));
    fs::remove_all(other);
#endif

    auto unsafe = record;
    unsafe.note.id = "../escape";
    EXPECT_THROW(sync::write_record(root, unsafe), commands::AppError);
    EXPECT_FALSE(fs::exists(root / "escape.json"));
}

TEST_F(SyncFolder, AFailedRenameRemovesTheTemporaryFile) {
    const auto record = full_record();
    fs::create_directories(root / "notes" / (record.note.id + ".json"));
    try {
        sync::write_record(root, record);
        FAIL() << "the rename onto a folder succeeded";
    } catch (const commands::AppError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("同步错误: 写入同步记录失败: ", 0), 0u) << e.what();
    }
    int temporaries = 0;
    for (auto& entry : fs::directory_iterator(root / "notes"))
        temporaries += entry.path().filename().string().starts_with("." + record.note.id + ".tmp-");
    EXPECT_EQ(temporaries, 0);
}

TEST(SyncWorker, IntervalIsClampedToOneToSixtySeconds) {
    const std::vector<std::pair<uint64_t, int>> cases = {{0, 1}, {1, 1}, {2, 2}, {60, 60}, {600, 60}};
    for (auto [given, used] : cases) EXPECT_EQ(sync::clamp_interval(given).count(), used) << given;
}

// One computer: its own data folder, database, configuration and shell,
// on a clock shared with the others, read `skew` ms off.
struct Computer {
    Computer(const std::string& name, const fs::path& folder, int64_t& clock, bool logged = false) {
        logged ? app.start_with_log() : app.start();
        app.ctx().notes.now = [this, &clock] { return ++clock + skew; };
        app.exec("PRAGMA synchronous=OFF");  // thousands of small commits; durability is not under test
        auto config = app.ctx().state->config.lock();
        config->general.device_name = name;
        config->sync = {true, path_to_utf8(folder), 2};
    }
    int64_t skew = 0;
    TestApp app{false};
    sync::SyncContext& sync() { return app.ctx().sync; }
    void cycle() { sync::run_cycle(sync()); }
    std::optional<notes::Note> note(const std::string& id) {
        return notes::get_note(**app.ctx().state->db.lock(), id);
    }
    std::vector<notes::Note> live() { return notes::list_live_notes(**app.ctx().state->db.lock()); }
    notes::Note create(const std::string& text) {
        notes::CreateNoteOptions o;
        o.content = text;
        return notes::create_note(app.ctx().notes, o);
    }
    void edit(const std::string& id, const std::string& text) {
        notes::save_note_content(app.ctx().notes, id, text);
    }
    void recolor(const std::string& id, const std::string& color) {
        notes::MetaPatch p;
        p.color = color;
        notes::patch_note_meta(app.ctx().notes, id, p);
    }
    std::vector<notes::Note> conflict_copies_of(const std::string& id) {
        std::vector<notes::Note> out;
        for (auto& n : live())
            if (n.source && n.source->starts_with("conflict:") && n.source->ends_with(":" + id))
                out.push_back(n);
        return out;
    }
};

struct TwoComputers : ::testing::Test {
    fs::path folder = make_temp_dir("同步 文件夹 shared");
    int64_t clock = notes::now_millis() + kDay;
    Computer a{"甲", folder, clock};
    Computer b{"乙", folder, clock};
    ~TwoComputers() override { fs::remove_all(folder); }
};

TEST_F(TwoComputers, ANoteTravelsWithItsWindowAndEditsComeBack) {
    const auto note = a.create("来自甲");
    a.cycle();
    b.cycle();
    ASSERT_TRUE(b.note(note.id));
    EXPECT_EQ(b.note(note.id)->content, "来自甲");
    EXPECT_TRUE(b.app.shell.has_window("note-" + note.id));

    b.edit(note.id, "乙改过");
    b.cycle();
    a.app.shell.events.clear();
    a.cycle();
    EXPECT_EQ(a.note(note.id)->content, "乙改过");
    EXPECT_EQ(a.app.shell.events_named("note://changed").size(), 1u);
}

TEST_F(TwoComputers, ANewerDeletionLeavesTheUnsyncedTextAsAConflictCopy) {
    const auto note = a.create("原文");
    a.cycle();
    b.cycle();
    a.edit(note.id, "甲的新字");
    b.app.ok("delete_note_cmd", {{"id", note.id}});
    b.cycle();
    a.cycle();
    EXPECT_TRUE(a.note(note.id)->deleted);
    EXPECT_FALSE(a.app.shell.has_window("note-" + note.id));
    const auto copies = a.conflict_copies_of(note.id);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].content, "甲的新字");
    EXPECT_EQ(*copies[0].source, "conflict:乙:" + note.id);

    // The copy travels like any note: 乙 keeps 甲's words too.
    a.cycle();
    b.cycle();
    ASSERT_TRUE(b.note(copies[0].id));
    EXPECT_EQ(b.note(copies[0].id)->content, "甲的新字");
    EXPECT_FALSE(b.note(copies[0].id)->deleted);
}

TEST_F(TwoComputers, APushedEditOverwrittenThereIsKeptAsACopy) {
    const auto note = a.create("一");
    a.cycle();
    b.cycle();
    a.edit(note.id, "甲写的");
    a.cycle();  // pushed, but the seen marker stays behind
    b.edit(note.id, "乙写的");
    b.cycle();
    a.cycle();
    EXPECT_EQ(a.note(note.id)->content, "乙写的");
    ASSERT_EQ(a.conflict_copies_of(note.id).size(), 1u);
    EXPECT_EQ(a.conflict_copies_of(note.id)[0].content, "甲写的");
}

TEST_F(TwoComputers, AColourChangeKeepsThePlacementHereAndMakesNoCopy) {
    const auto note = a.create("同一段字");
    a.cycle();
    b.cycle();
    {
        auto db = b.app.ctx().state->db.lock();
        auto local = *notes::get_note(**db, note.id);
        local.x = 42, local.edge = "right", local.collapsed = true;
        local.updated_at = ++clock;
        notes::save_note(**db, local);
    }
    a.recolor(note.id, "rose");
    a.cycle();
    b.cycle();
    const auto now = *b.note(note.id);
    EXPECT_EQ(now.color, "rose");
    EXPECT_EQ(now.x, 42);
    EXPECT_EQ(now.edge, "right");
    EXPECT_TRUE(now.collapsed);
    EXPECT_TRUE(b.conflict_copies_of(note.id).empty());
}

constexpr int64_t kHour = 3'600'000;

// Whatever the clocks say, a change made after taking the other computer's
// version is newer than it, and so is a restore after a delete.
TEST_F(TwoComputers, AClockBehindStillMakesNewerEditsDeletesAndRestores) {
    for (int64_t behind : {int64_t{3000}, kHour}) {
        b.skew = -behind;
        const auto note = a.create("甲写的");
        a.cycle();
        b.cycle();
        b.edit(note.id, "乙后来写的");
        b.cycle();
        a.cycle();
        EXPECT_EQ(a.note(note.id)->content, "乙后来写的") << behind;
        EXPECT_EQ(b.note(note.id)->content, "乙后来写的") << behind;
        b.app.ok("delete_note_cmd", {{"id", note.id}});
        b.cycle();
        a.cycle();
        b.cycle();
        EXPECT_TRUE(a.note(note.id)->deleted) << behind;
        EXPECT_TRUE(b.note(note.id)->deleted) << behind;
        b.app.ok("restore_note_cmd", {{"id", note.id}});
        b.cycle();
        a.cycle();
        b.cycle();
        EXPECT_FALSE(a.note(note.id)->deleted) << behind;
        EXPECT_FALSE(b.note(note.id)->deleted) << behind;
    }
}

// A record stamped a year ahead is taken, and every later change here is
// stamped past it instead of being undone by it.
TEST_F(TwoComputers, APeerAYearAheadDoesNotFreezeANote) {
    a.skew = 365 * kDay;
    const auto note = a.create("来自未来");
    a.cycle();
    b.cycle();
    b.edit(note.id, "乙改的");
    b.cycle();
    a.cycle();
    EXPECT_EQ(a.note(note.id)->content, "乙改的");
    b.recolor(note.id, "rose");
    b.cycle();
    a.cycle();
    EXPECT_EQ(a.note(note.id)->color, "rose");
    EXPECT_EQ(b.note(note.id)->color, "rose");
    b.app.ok("delete_note_cmd", {{"id", note.id}});
    b.cycle();
    a.cycle();
    b.cycle();
    EXPECT_TRUE(a.note(note.id)->deleted);
    EXPECT_TRUE(b.note(note.id)->deleted);
}

// The database itself keeps a note's stamp moving forwards: past its own
// previous stamp and past the newest one heard of from the folder.
TEST_F(TwoComputers, ALocalStampPassesThePreviousAndTheHeardStamp) {
    const auto note = a.create("x");
    const int64_t first = a.note(note.id)->updated_at;
    a.skew = -kDay;
    a.edit(note.id, "y");
    EXPECT_EQ(a.note(note.id)->updated_at, first + 1);
    a.app.exec("INSERT INTO kv(k, v) VALUES('sync:heard:" + note.id + "', '" + std::to_string(first + 500) + "')");
    a.recolor(note.id, "rose");
    EXPECT_EQ(a.note(note.id)->updated_at, first + 501);
    a.skew = kDay;
    a.edit(note.id, "z");
    EXPECT_EQ(a.note(note.id)->updated_at, clock + kDay);
}

// Two versions with one stamp: every computer keeps the one later in the
// fixed order of what they hold, the other is ignored everywhere.
TEST_F(TwoComputers, OfTwoVersionsWithOneStampEveryComputerKeepsTheSame) {
    for (const std::string hash : {"0", "z"}) {  // before and after any hex fingerprint
        const auto note = a.create("甲");
        a.cycle();
        b.cycle();
        auto record = *sync::parse_record(read_text(folder / "notes" / (note.id + ".json")));
        record.note.content = "同一时刻的另一版";
        record.note.content_hash = hash;
        record.device_id = std::string(48, 'e');
        sync::write_record(folder, record);
        b.cycle();
        a.cycle();
        b.cycle();
        const std::string kept = hash == "z" ? "同一时刻的另一版" : "甲";
        EXPECT_EQ(a.note(note.id)->content, kept) << hash;
        EXPECT_EQ(b.note(note.id)->content, kept) << hash;
    }
}

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

bool has_temporaries(const fs::path& folder) {
    for (auto& entry : fs::directory_iterator(folder / "notes"))
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) return true;
    return false;
}

// A record that cannot be written: the others still go, it is said once at
// WARN, the status and a manual sync show it until a cycle goes through,
// and no temporary file is left behind.
TEST_F(TwoComputers, ARecordThatCannotBeWrittenHoldsUpNoOtherAndIsSeen) {
    Computer logged{"丁", folder, clock, true};
    const auto stuck = logged.create("卡住的");
    const auto other = logged.create("能写的");
    const fs::path in_the_way = folder / "notes" / (stuck.id + ".json");
    fs::create_directories(in_the_way);  // the rename onto it fails
    for (int i = 0; i < 3; ++i) logged.cycle();
    b.cycle();
    EXPECT_TRUE(b.note(other.id));
    EXPECT_FALSE(b.note(stuck.id));
    EXPECT_FALSE(has_temporaries(folder));
    const std::string log = logged.app.log_text();
    EXPECT_EQ(count_of(log, " WARN "), 1u) << log;
    EXPECT_EQ(count_of(log, stuck.id), 1u) << log;
    const std::string error = logged.app.ok("sync_status_cmd")["lastError"];
    EXPECT_NE(error.find("写入同步记录失败"), std::string::npos) << error;
    EXPECT_EQ(logged.app.error("sync_now_cmd"), error);

    fs::remove(in_the_way);
    logged.cycle();
    EXPECT_TRUE(logged.app.ok("sync_status_cmd")["lastError"].is_null());
    b.cycle();
    EXPECT_TRUE(b.note(stuck.id));
}

// A folder that is missing (a share not mounted) or is a file: a manual sync
// says so, nothing is created in its place, and the status keeps the error
// until a cycle goes through.
TEST_F(TwoComputers, AManualSyncOnAMissingFolderSaysSo) {
    write_text(folder / "a-file", "");
    for (const fs::path& bad : {folder / "nowhere", folder / "a-file"}) {
        a.app.ctx().state->config.lock()->sync.dir = path_to_utf8(bad);
        const std::string expected = "同步错误: 同步目录不存在或不是文件夹: " + path_to_utf8(bad);
        EXPECT_EQ(a.app.error("sync_now_cmd"), expected);
        a.cycle();
        EXPECT_EQ(a.app.ok("sync_status_cmd")["lastError"], expected);
        EXPECT_TRUE(a.app.shell.events_named("sync://status").empty());
    }
    EXPECT_FALSE(fs::exists(folder / "nowhere"));
    a.app.ctx().state->config.lock()->sync.dir = path_to_utf8(folder);
    a.app.ok("sync_now_cmd");
    const auto status = a.app.ok("sync_status_cmd");
    EXPECT_TRUE(status["lastError"].is_null());
    EXPECT_TRUE(status["lastSyncAt"].is_number_integer());
}

// An idle cycle reads nothing when neither the notes folder's stamp nor the
// database moved; a writer that changes a record in place (leaving the
// folder's stamp alone) is caught by the listing of the next period, and
// one that also keeps the file's size and time by the full read.
TEST_F(TwoComputers, AnIdleCycleReadsNothingAndTheFullReadCatchesInPlaceWriters) {
    const auto note = a.create("原样");
    a.cycle();
    const fs::path notes = folder / "notes";
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < 3; ++i) {
        quillpad::testing::set_write_time(notes, long_ago);
        b.cycle();
    }
    ASSERT_EQ(b.note(note.id)->content, "原样");
    auto record = *sync::parse_record(read_text(notes / (note.id + ".json")));
    record.note.content = "原地改写";
    record.note.content_hash = "changed in place";
    record.note.updated_at += 1000;
    record.device_id = std::string(48, 'e');
    write_text(notes / (note.id + ".json"), sync::serialize_record(record));
    quillpad::testing::set_write_time(notes, long_ago);
    b.cycle();
    EXPECT_EQ(b.note(note.id)->content, "原样");
    b.sync().listed_at = {};  // as when the period has passed
    b.cycle();
    EXPECT_EQ(b.note(note.id)->content, "原地改写");

    // Size and time kept: only reading the file again shows the change.
    const fs::path file = notes / (note.id + ".json");
    const auto file_time = quillpad::testing::write_time(file);
    record.note.content = "原地再改";  // as long in bytes as "原地改写"
    record.note.content_hash = "changed in placE";
    record.note.updated_at += 1000;
    std::string again = sync::serialize_record(record);
    const std::string before = read_text(file);
    ASSERT_LE(again.size(), before.size());
    again.insert(again.size() - 1, before.size() - again.size(), ' ');  // padded inside the object
    write_text(file, again);
    quillpad::testing::set_write_time(file, file_time);
    quillpad::testing::set_write_time(notes, long_ago);
    b.sync().listed_at = {};
    b.cycle();
    EXPECT_EQ(b.note(note.id)->content, "原地改写");
    b.sync().full_read_at = {};
    b.cycle();
    EXPECT_EQ(b.note(note.id)->content, "原地再改");
}

// A note's text is capped at 1 MiB: a longer save is refused in Chinese,
// and a longer record in the folder is skipped with one WARN while the
// others are taken.
TEST_F(TwoComputers, TextsPastOneMiBAreRefusedAndTheirRecordsSkipped) {
    Computer logged{"丁", folder, clock, true};
    const auto note = a.create("短");
    const size_t limit = notes::kMaxNoteTextBytes;
    EXPECT_EQ(a.app.error("save_note_content_cmd", {{"id", note.id}, {"content", std::string(limit + 1, 'x')}}),
              notes::kNoteTooLong);
    a.app.ok("save_note_content_cmd", {{"id", note.id}, {"content", std::string(limit, 'x')}});
    a.cycle();
    auto big = *sync::parse_record(read_text(folder / "notes" / (note.id + ".json")));
    big.note.id = "toolong";
    big.note.content.push_back('y');
    big.device_id = std::string(48, 'e');
    sync::write_record(folder, big);
    logged.cycle();
    logged.cycle();
    ASSERT_TRUE(logged.note(note.id));
    EXPECT_EQ(logged.note(note.id)->content.size(), limit);
    EXPECT_FALSE(logged.note("toolong"));
    const std::string log = logged.app.log_text();
    EXPECT_EQ(count_of(log, "toolong.json skipped: its text is longer than 1 MiB"), 1u) << log;
}

// Two people taking turns, each waiting for the other's edit: no copies.
// Both editing one version before either sees the other's: exactly one.
TEST_F(TwoComputers, OnlyEditsOfTheSameVersionMakeACopy) {
    const auto note = a.create("开头");
    a.cycle();
    b.cycle();
    std::string text = "开头";
    for (int turn = 0; turn < 6; ++turn) {
        Computer& writer = turn % 2 ? b : a;
        Computer& reader = turn % 2 ? a : b;
        text += " 第" + std::to_string(turn) + "轮";
        writer.edit(note.id, text);
        writer.cycle();
        reader.cycle();
        ASSERT_EQ(reader.note(note.id)->content, text) << turn;
    }
    EXPECT_TRUE(a.conflict_copies_of(note.id).empty());
    EXPECT_TRUE(b.conflict_copies_of(note.id).empty());

    a.edit(note.id, text + " 甲");
    b.edit(note.id, text + " 乙");
    for (int round = 0; round < 3; ++round) {
        a.cycle();
        b.cycle();
    }
    EXPECT_EQ(a.note(note.id)->content, b.note(note.id)->content);
    // One copy, which both then hold.
    const auto copies = a.conflict_copies_of(note.id);
    ASSERT_EQ(copies.size(), 1u);
    ASSERT_EQ(b.conflict_copies_of(note.id).size(), 1u);
    EXPECT_EQ(b.conflict_copies_of(note.id)[0].id, copies[0].id);
}

// What a copier that loses a race leaves behind: an older file over the
// newer one. The computer holding the newer version writes it again.
struct StaleCopier : TwoComputers {
    fs::path file(const std::string& id) { return folder / "notes" / (id + ".json"); }
    std::string saved;
    void keep(const std::string& id) { saved = read_text(file(id)); }
    void put_back(const std::string& id) { write_text(file(id), saved); }
};

TEST_F(StaleCopier, AnOlderFileOverANewerVersionIsWrittenAgain) {
    const auto note = a.create("第一版");
    a.cycle();
    keep(note.id);
    a.edit(note.id, "第二版");
    a.cycle();
    put_back(note.id);
    b.cycle();
    a.cycle();
    b.cycle();
    EXPECT_EQ(b.note(note.id)->content, "第二版");
    EXPECT_EQ(a.note(note.id)->content, "第二版");
}

TEST_F(StaleCopier, AnOlderLiveFileOverATombstoneNeverBringsTheNoteBack) {
    const auto note = a.create("要删的");
    a.cycle();
    b.cycle();
    keep(note.id);
    b.app.ok("delete_note_cmd", {{"id", note.id}});
    b.cycle();
    put_back(note.id);
    a.cycle();
    b.cycle();
    a.cycle();
    EXPECT_TRUE(a.note(note.id)->deleted);

    // Long after: b has purged its tombstone, and the old live file comes back.
    b.skew = 31 * kDay;
    b.cycle();
    ASSERT_FALSE(b.note(note.id));
    put_back(note.id);
    b.cycle();
    EXPECT_FALSE(b.note(note.id));
    Computer joining{"丙", folder, clock};
    joining.cycle();
    EXPECT_FALSE(joining.note(note.id) && !joining.note(note.id)->deleted);
    // A restore elsewhere still comes through.
    a.skew = 32 * kDay;
    a.app.ok("restore_note_cmd", {{"id", note.id}});
    a.cycle();
    b.cycle();
    ASSERT_TRUE(b.note(note.id));
    EXPECT_FALSE(b.note(note.id)->deleted);
}

TEST_F(TwoComputers, OldTombstonesArePurgedAfterThirtyDays) {
    const struct {
        int64_t age_days;
        bool kept;
    } cases[] = {{31, false}, {29, true}};
    auto markers = [&](const std::string& id) {
        auto db = a.app.ctx().state->db.lock();
        auto stmt = (*db)->prepare("SELECT count(*) FROM kv WHERE k IN ('sync:pushed:' || ?1, 'sync:seen:' || ?1)");
        stmt->bind(1, std::string_view(id));
        stmt->step();
        return stmt->integer(0);
    };
    for (const auto& c : cases) {
        a.skew = -c.age_days * kDay;
        const auto note = a.create("x");
        a.app.ok("delete_note_cmd", {{"id", note.id}});
        a.skew = 0;
        a.cycle();
        EXPECT_EQ(a.note(note.id).has_value(), c.kept) << c.age_days;
        EXPECT_EQ(markers(note.id) > 0, c.kept) << c.age_days;
    }
}

// A deletion that a change made elsewhere without having seen it (stamped
// later) undoes: the deleted words stay in a copy on a computer that only
// took the deletion, as the one that made it may have purged it by then.
TEST_F(TwoComputers, ATakenDeletionUndoneByALaterChangeKeepsTheDeletedWords) {
    Computer c{"丙", folder, clock};
    const auto note = a.create("原文");
    for (Computer* pc : {&a, &b, &c}) pc->cycle();
    a.edit(note.id, "原文 甲加的");
    a.app.ok("delete_note_cmd", {{"id", note.id}});
    a.cycle();
    b.cycle();
    ASSERT_TRUE(b.note(note.id)->deleted);
    c.edit(note.id, "原文 丙加的");
    c.cycle();
    b.cycle();
    EXPECT_FALSE(b.note(note.id)->deleted);
    EXPECT_EQ(b.note(note.id)->content, "原文 丙加的");
    const auto copies = b.conflict_copies_of(note.id);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].content, "原文 甲加的");
}

// Two computers that both took the deletion make the copy of its text when a
// later change undoes it: the same copy, so every computer ends with one.
TEST_F(TwoComputers, TheSameVersionKeptOnTwoComputersIsOneCopyEverywhere) {
    Computer c{"丙", folder, clock};
    const auto note = a.create("原文");
    for (Computer* pc : {&a, &b, &c}) pc->cycle();
    a.edit(note.id, "原文 甲加的");
    a.app.ok("delete_note_cmd", {{"id", note.id}});
    a.cycle();
    b.cycle();
    c.edit(note.id, "原文 丙加的");
    c.cycle();
    for (int round = 0; round < 2; ++round)
        for (Computer* pc : {&a, &b, &c}) pc->cycle();
    const auto copies = c.conflict_copies_of(note.id);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].content, "原文 甲加的");
    for (Computer* pc : {&a, &b}) {
        ASSERT_EQ(pc->conflict_copies_of(note.id).size(), 1u);
        EXPECT_EQ(pc->conflict_copies_of(note.id)[0].id, copies[0].id);
        EXPECT_EQ(pc->note(note.id)->content, "原文 丙加的");
    }
}

// Two computers delete different texts of one note; one restores its own:
// the later deleter, or the earlier one, which took the later deletion but
// kept its own text. The other's deleted words come back as a copy, on
// both, and the note is live only because it was restored.
TEST_F(TwoComputers, TwoDeletionsOfDifferentTextsAndARestoreKeepBothTexts) {
    for (const bool earlier_restores : {false, true}) {
        SCOPED_TRACE(earlier_restores ? "the earlier deleter restores" : "the later deleter restores");
        const auto note = a.create("原文");
        a.cycle();
        b.cycle();
        a.edit(note.id, "原文 甲加的");
        a.app.ok("delete_note_cmd", {{"id", note.id}});
        b.edit(note.id, "原文 乙加的");
        b.app.ok("delete_note_cmd", {{"id", note.id}});  // stamped after 甲's
        b.cycle();
        a.cycle();
        ASSERT_TRUE(a.note(note.id)->deleted);
        Computer& restorer = earlier_restores ? a : b;
        restorer.app.ok("restore_note_cmd", {{"id", note.id}});
        for (int round = 0; round < 3; ++round) {
            b.cycle();
            a.cycle();
        }
        const std::string restored = earlier_restores ? "原文 甲加的" : "原文 乙加的";
        const std::string other = earlier_restores ? "原文 乙加的" : "原文 甲加的";
        for (Computer* pc : {&a, &b}) {
            EXPECT_FALSE(pc->note(note.id)->deleted);
            EXPECT_EQ(pc->note(note.id)->content, restored);
            const auto copies = pc->conflict_copies_of(note.id);
            ASSERT_EQ(copies.size(), 1u);
            EXPECT_EQ(copies[0].content, other);
        }
    }
}

// A deletion made on a computer whose clock is a month behind carries an old
// stamp. A computer that takes it keeps the tombstone 30 days by its own
// clock, so a change made elsewhere before the deletion was seen (stamped
// later) finds the deleted words there, also when the deleting computer is
// gone for good.
TEST_F(TwoComputers, ADeletionFromAClockAMonthBehindKeepsItsWordsWhereItWasTaken) {
    Computer c{"丙", folder, clock};
    a.skew = -31 * kDay;
    const auto note = a.create("原文");
    for (Computer* pc : {&a, &b, &c}) pc->cycle();
    a.edit(note.id, "原文 甲加的");
    a.app.ok("delete_note_cmd", {{"id", note.id}});
    a.cycle();  // and 甲 is never seen again
    b.cycle();
    ASSERT_TRUE(b.note(note.id));
    EXPECT_TRUE(b.note(note.id)->deleted);
    c.edit(note.id, "原文 丙加的");
    for (int round = 0; round < 2; ++round) {
        c.cycle();
        b.cycle();
    }
    c.cycle();
    for (Computer* pc : {&b, &c}) {
        EXPECT_EQ(pc->note(note.id)->content, "原文 丙加的");
        const auto copies = pc->conflict_copies_of(note.id);
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(copies[0].content, "原文 甲加的");
    }
    // The tombstone still goes 30 days after it was taken.
    b.app.ok("delete_note_cmd", {{"id", note.id}});
    b.skew = 31 * kDay;
    b.cycle();
    EXPECT_FALSE(b.note(note.id));
}

TEST_F(TwoComputers, StatusAndManualSync) {
    const auto status = a.app.ok("sync_status_cmd");
    EXPECT_EQ(status["enabled"], true);
    EXPECT_EQ(status["dir"], path_to_utf8(folder));
    EXPECT_EQ(status["deviceName"], "甲");
    EXPECT_TRUE(status["lastResult"].is_null());
    const std::string id = status["deviceId"];
    EXPECT_EQ(id.size(), 48u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(a.app.ok("sync_status_cmd")["deviceId"], id);

    a.create("一");
    a.app.ok("sync_now_cmd");
    EXPECT_EQ(b.app.ok("sync_now_cmd"), Json::parse("[3,0]"));  // pushed b's welcome note, applied a's two
    const auto sent = b.app.shell.events_named("sync://status");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].payload["applied"], 2);
    EXPECT_EQ(sent[0].payload["pushed"], 1);  // b's welcome note

    a.app.ctx().state->config.lock()->sync.dir = "  \t ";
    a.app.shell.events.clear();
    EXPECT_EQ(a.app.error("sync_now_cmd"), "同步错误: 同步未配置");
    a.app.ctx().state->config.lock()->sync = {false, path_to_utf8(folder), 2};
    EXPECT_EQ(a.app.error("sync_now_cmd"), "同步错误: 同步未配置");
    EXPECT_TRUE(a.app.shell.events_named("sync://status").empty());
}

TEST_F(TwoComputers, AVanishedFolderTouchesNothingAndSyncResumes) {
    const auto note = a.create("在甲");
    a.cycle();
    b.cycle();
    fs::path away = folder;
    away += "-away";
    fs::rename(folder, away);
    const auto before = b.live();
    b.cycle();
    EXPECT_EQ(b.live(), before);
    fs::remove_all(folder);
    fs::rename(away, folder);
    a.edit(note.id, "回来了");
    a.cycle();
    b.cycle();
    EXPECT_EQ(b.note(note.id)->content, "回来了");
}

// The worker and manual syncs take turns while notes are edited: every edit
// reaches the other computer and nothing is lost on the way.
TEST_F(TwoComputers, ConcurrentWorkerManualSyncAndEdits) {
    std::mutex clock_lock;
    for (auto* pc : {&a, &b})
        pc->app.ctx().notes.now = [this, &clock_lock] {
            std::lock_guard hold(clock_lock);
            return ++clock;
        };
    const auto note = a.create("起点");
    auto wake = std::make_shared<base::WakeSignal>();
    *a.app.ctx().state->sync_signal.lock() = wake;
    a.app.ctx().state->config.lock()->sync.interval_sec = 1;
    std::atomic<bool> running{true};
    std::thread worker([&] { sync::run_sync_worker(a.sync(), *wake, [&] { return running.load(); }); });
    std::thread manual([&] {
        while (running) a.app.ok("sync_now_cmd");
    });
    for (int i = 0; i < 50; ++i) a.edit(note.id, "第 " + std::to_string(i) + " 版");
    running = false;
    wake->raise();
    worker.join();
    manual.join();
    a.cycle();
    b.cycle();
    EXPECT_EQ(b.note(note.id)->content, "第 49 版");
}

// Three computers and a seeded mix of operations. Checks that nobody's
// words are lost to a pull and that all agree once the cycles go quiet.
// Encrypted notes between computers: one master password opens them on
// every computer, another leaves them locked and as they were.
struct EncryptedSync : TwoComputers {
    void set_password(Computer& c, const std::string& password) {
        c.app.ok("vault_set_password_cmd", {{"oldPassword", nullptr}, {"newPassword", password}});
    }
    void relock(Computer& c, const std::string& password) {
        c.app.ok("vault_lock_cmd");
        c.app.ok("vault_unlock_cmd", {{"password", password}});
    }
    std::string encrypted(Computer& c, const std::string& text) {
        const std::string id = c.create(text).id;
        c.app.ok("vault_encrypt_note_cmd", {{"id", id}});
        return id;
    }
    Json page(Computer& c, const std::string& id) { return c.app.ok("get_note_cmd", {{"id", id}}); }
};

TEST_F(EncryptedSync, OnePasswordOpensTheNotesOfEveryComputer) {
    // 乙 set its password before it synced, so it began with a salt of its own.
    b.app.ctx().state->config.lock()->sync.enabled = false;
    set_password(b, "共同的密码");
    const auto from_b = encrypted(b, "乙的秘密");
    b.app.ctx().state->config.lock()->sync.enabled = true;

    set_password(a, "共同的密码");
    const auto from_a = encrypted(a, "甲的秘密");
    a.cycle();
    b.cycle();
    EXPECT_TRUE(page(b, from_a)["locked"]);

    relock(b, "共同的密码");  // takes the folder's salt and carries its own note over
    EXPECT_EQ(page(b, from_a)["content"], "甲的秘密");
    EXPECT_EQ(page(b, from_b)["content"], "乙的秘密");
    b.cycle();
    a.cycle();
    EXPECT_EQ(page(a, from_b)["content"], "乙的秘密");
    EXPECT_TRUE(fs::exists(folder / "keysalt.json"));  // beside the records, never among them
}

TEST_F(EncryptedSync, AnotherPasswordLeavesThemLockedAndUndamaged) {
    set_password(a, "甲的密码");
    const auto id = encrypted(a, "只给甲看");
    a.cycle();
    set_password(b, "乙的密码");
    b.cycle();
    const auto record = [&] { return read_text(folder / "notes" / (id + ".json")); };
    const std::string pushed = record();
    EXPECT_TRUE(page(b, id)["locked"]);
    relock(b, "乙的密码");
    b.app.ok("vault_set_password_cmd", {{"oldPassword", "乙的密码"}, {"newPassword", "乙的新密码"}});
    b.cycle();
    a.cycle();
    EXPECT_EQ(record(), pushed);
    EXPECT_EQ(page(a, id)["content"], "只给甲看");
    EXPECT_TRUE(page(b, id)["locked"]);
}

// A folder writer puts the verifier's own salt into keysalt.json: adopted,
// it would make the note key the hash stored in quillpad.db. It is refused
// with a warning and what is pushed afterwards does not open under that hash.
TEST_F(EncryptedSync, AFolderSaltEqualToTheVerifiersIsRefused) {
    set_password(a, "共同的密码");
    const auto kv = [&](const std::string& key) {
        return notes::kv_get(**a.app.ctx().state->db.lock(), key).value_or("");
    };
    const auto verifier = vault::parse_verifier(kv("vault_verifier"));
    ASSERT_TRUE(verifier);
    vault::Salt verifier_salt;
    std::copy(verifier->salt.begin(), verifier->salt.end(), verifier_salt.begin());
    write_text(folder / "keysalt.json", Json{{"salt", vault::encode_salt(verifier_salt)}}.dump());
    const std::string own_salt = kv("vault_session_salt");
    {
        const LogCapture log({"vault"});
        relock(a, "共同的密码");
        EXPECT_NE(log.text().find("[warning] 同步目录中的密钥盐与本机验证凭据的盐相同，拒绝采用"), std::string::npos)
            << log.text();
    }
    EXPECT_EQ(kv("vault_session_salt"), own_salt);
    const auto id = encrypted(a, "TOP SECRET");
    a.cycle();
    const auto record = sync::parse_record(read_text(folder / "notes" / (id + ".json")));
    ASSERT_TRUE(record && record->cipher);
    const auto blob = sync::decode_base64(*record->cipher);
    ASSERT_TRUE(blob);
    vault::Key hash;
    std::copy(verifier->hash.begin(), verifier->hash.end(), hash.bytes.begin());
    EXPECT_THROW(vault::decrypt(hash, *blob, id), commands::AppError);
    EXPECT_THROW(vault::decrypt_unbound(hash, *blob), commands::AppError);
    EXPECT_EQ(page(a, id)["content"], "TOP SECRET");
}

// The folder carries no hash of an encrypted text that a guess could be
// checked against; computers with the same password get the same keyed one.
TEST_F(EncryptedSync, RecordsCarryOnlyKeyedFingerprintsOfEncryptedTexts) {
    set_password(a, "共同的密码");
    set_password(b, "共同的密码");
    const auto id = encrypted(a, "1234");
    a.cycle();
    const auto record = [&] { return read_text(folder / "notes" / (id + ".json")); };
    const std::string plain = notes::content_fingerprint("1234", false);
    EXPECT_EQ(record().find(plain), std::string::npos);
    const auto keyed = page(a, id)["contentHash"].get<std::string>();
    EXPECT_TRUE(keyed.starts_with("hmac:")) << keyed;
    EXPECT_NE(record().find(keyed), std::string::npos);
    b.cycle();
    EXPECT_EQ(page(b, id)["content"], "1234");
    EXPECT_EQ(page(b, id)["contentHash"], keyed);
    // Stored before fingerprints were keyed and pushed while locked: no hash.
    a.app.exec("UPDATE notes SET content_hash='" + plain + "', updated_at=updated_at+1 WHERE id='" + id + "'");
    a.app.ok("vault_lock_cmd");
    a.cycle();
    const auto locked_push = sync::parse_record(record());
    EXPECT_EQ(locked_push->note.content_hash, "");
    // The unlock keys it and the folder gets it again under the same stamp.
    a.app.ok("vault_unlock_cmd", {{"password", "共同的密码"}});
    a.cycle();
    EXPECT_EQ(sync::parse_record(record())->note.content_hash, keyed);
    EXPECT_EQ(sync::parse_record(record())->note.updated_at, locked_push->note.updated_at);
}

// 乙 edited a shared note; 甲 changes its password before its next cycle.
// The change takes the edit in first and makes nothing newer than it, so the
// edit is neither overwritten nor turned into a conflict copy; the two
// sealings of one version (old and new key) are no conflict either.
TEST_F(EncryptedSync, APasswordChangeKeepsANewerEditFromTheFolder) {
    set_password(a, "旧的密码");
    set_password(b, "旧的密码");
    const auto id = encrypted(a, "第一版");
    a.cycle();
    b.cycle();
    b.edit(id, "乙的第二版");
    b.cycle();
    a.app.ok("vault_set_password_cmd", {{"oldPassword", "旧的密码"}, {"newPassword", "新的密码"}});
    EXPECT_EQ(page(a, id)["content"], "乙的第二版");
    a.cycle();
    b.cycle();
    EXPECT_EQ(page(b, id)["content"], "乙的第二版");
    EXPECT_TRUE(b.conflict_copies_of(id).empty());
    EXPECT_TRUE(a.conflict_copies_of(id).empty());
    relock(a, "新的密码");
    EXPECT_EQ(page(a, id)["content"], "乙的第二版");
}

// 乙, with another master password, encrypts a note both share. 甲 cannot
// open the new version: it keeps the text it reads and holds 乙's version as
// an encrypted conflict copy, which opens where 乙's keys are.
TEST_F(EncryptedSync, AVersionThatDoesNotOpenHereNeverReplacesReadableText) {
    set_password(a, "甲的密码");
    set_password(b, "乙的密码");
    const auto id = a.create("两边都能读").id;
    a.cycle();
    b.cycle();
    b.app.ok("vault_encrypt_note_cmd", {{"id", id}});
    b.cycle();
    a.cycle();
    EXPECT_FALSE(page(a, id)["locked"]);
    EXPECT_EQ(page(a, id)["content"], "两边都能读");
    const auto copies = a.conflict_copies_of(id);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(page(a, copies[0].id)["locked"]);
    a.cycle();  // the record counts as taken: no second copy
    EXPECT_EQ(a.conflict_copies_of(id).size(), 1u);
    const vault::NoteKeys keys_of_b = **b.app.ctx().state->vault_key.lock();
    a.app.ctx().state->vault_key.lock()->emplace(keys_of_b);
    EXPECT_EQ(page(a, copies[0].id)["content"], "两边都能读");
    EXPECT_EQ(page(b, id)["content"], "两边都能读");
}

// A conflict copy of an encrypted local text opens here like the original.
TEST_F(EncryptedSync, AConflictCopyOfAnEncryptedTextOpens) {
    set_password(a, "共同的密码");
    set_password(b, "共同的密码");
    const auto id = encrypted(a, "起点");
    a.cycle();
    b.cycle();
    a.edit(id, "甲的字");
    b.edit(id, "乙的字");
    b.cycle();
    a.cycle();
    const auto copies = a.conflict_copies_of(id);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(page(a, copies[0].id)["content"], "甲的字");
    EXPECT_EQ(page(a, id)["content"], "乙的字");
    a.app.ok("save_note_content_cmd", {{"id", copies[0].id}, {"content", "甲改了副本"}});
    relock(a, "共同的密码");
    EXPECT_EQ(page(a, copies[0].id)["content"], "甲改了副本");
}

// An encrypted copy travels sealed under its own id, so it opens on the
// other computer too; while the vault is locked here it waits.
TEST_F(EncryptedSync, AnEncryptedConflictCopyOpensOnTheOtherComputer) {
    set_password(a, "共同的密码");
    set_password(b, "共同的密码");
    const auto id = encrypted(a, "起点");
    a.cycle();
    b.cycle();
    a.edit(id, "甲的字");
    b.edit(id, "乙的字");
    b.cycle();
    a.app.ok("vault_lock_cmd");
    a.cycle();
    const auto copies = a.conflict_copies_of(id);
    ASSERT_EQ(copies.size(), 1u);
    a.cycle();
    b.cycle();
    EXPECT_FALSE(b.note(copies[0].id)) << "sent while it opened nowhere else";
    a.app.ok("vault_unlock_cmd", {{"password", "共同的密码"}});
    a.cycle();
    b.cycle();
    ASSERT_TRUE(b.note(copies[0].id));
    EXPECT_EQ(page(b, copies[0].id)["content"], "甲的字");
    EXPECT_EQ(page(a, copies[0].id)["content"], "甲的字");
    EXPECT_EQ(page(b, id)["content"], "乙的字");
}

// Encrypting a note here while another computer adds to its text: the
// added text holds all the encrypted one did, so no copy is made, though
// the two can be compared only once the vault opens the local text.
TEST_F(EncryptedSync, AnEditElsewhereHoldingAnEncryptedTextWholeMakesNoCopy) {
    set_password(a, "共同的密码");
    set_password(b, "共同的密码");
    const auto id = a.create("起点").id;
    a.cycle();
    b.cycle();
    a.app.ok("vault_encrypt_note_cmd", {{"id", id}});
    b.edit(id, "起点 乙加的");
    b.cycle();
    a.cycle();
    EXPECT_EQ(page(a, id)["content"], "起点 乙加的");
    EXPECT_TRUE(a.conflict_copies_of(id).empty());
}

// Another salt in the folder replaces this computer's own at the next
// unlock, and the log says so.
TEST_F(EncryptedSync, AdoptingTheFolderSaltIsLogged) {
    b.app.ctx().state->config.lock()->sync.enabled = false;
    set_password(b, "共同的密码");
    b.app.ctx().state->config.lock()->sync.enabled = true;
    set_password(a, "共同的密码");
    const LogCapture log({"vault"});
    relock(b, "共同的密码");
    EXPECT_NE(log.text().find("[warning] 采用同步目录中的密钥盐，替换本机的"), std::string::npos) << log.text();
}

// Taking the folder's salt seals the notes anew; a clock that fell behind
// since their last change must not make them older than that change.
TEST_F(EncryptedSync, ARekeyUnderAClockBehindStillStampsTheNotesNewer) {
    b.app.ctx().state->config.lock()->sync.enabled = false;
    set_password(b, "共同的密码");
    const auto id = encrypted(b, "乙的秘密");
    const int64_t before = b.note(id)->updated_at;
    b.app.ctx().state->config.lock()->sync.enabled = true;
    set_password(a, "共同的密码");
    b.skew = -kHour;
    relock(b, "共同的密码");
    EXPECT_GT(b.note(id)->updated_at, before);
    EXPECT_EQ(page(b, id)["content"], "乙的秘密");
}

TEST_F(SyncFolder, TheFirstKeySaltWinsAndAForeignFileIsLeftAlone) {
    EXPECT_EQ(sync::agree_key_salt(root, "第一"), "第一");
    EXPECT_EQ(sync::agree_key_salt(root, "第二"), "第一");
    const std::string warning = "[warning] 同步目录中的 keysalt.json 不是本程序写的密钥盐文件";
    for (const std::string foreign : {"not json", R"({"salt":1})", R"({"salt":"a","salt":"b"})"}) {
        write_text(root / "keysalt.json", foreign);
        const LogCapture log({"sync"});
        EXPECT_EQ(sync::agree_key_salt(root, "第三"), std::nullopt) << foreign;
        EXPECT_EQ(read(root / "keysalt.json"), foreign);
        EXPECT_NE(log.text().find(warning), std::string::npos) << foreign << ": " << log.text();
    }
    fs::remove(root / "keysalt.json");
#ifndef _WIN32  // Wine makes no symbolic links
    write_text(outside / "passwd", "root:x:0:0");
    fs::create_symlink(outside / "passwd", root / "keysalt.json");
    const LogCapture log({"sync"});
    EXPECT_EQ(sync::agree_key_salt(root, "第四"), std::nullopt);
    EXPECT_NE(log.text().find(warning), std::string::npos) << log.text();
    EXPECT_EQ(read(outside / "passwd"), "root:x:0:0");
#endif
    EXPECT_EQ(sync::agree_key_salt(root / "missing", "第五"), std::nullopt);
}

TEST(SyncModel, ThreeComputersAgreeAndLoseNoWords) {
    const char* given = std::getenv("QUILLPAD_SYNC_SEED");  // replays a failed run
    const unsigned seed = given ? unsigned(std::stoul(given)) : std::random_device{}();
    std::mt19937 rng(seed);
    const fs::path folder = make_temp_dir("sync-model");
    int64_t clock = notes::now_millis() + kDay;
    std::vector<std::unique_ptr<Computer>> pcs;
    for (const char* name : {"甲", "乙", "丙"})
        pcs.push_back(std::make_unique<Computer>(name, folder, clock));
    // Per computer: ids typed on since that computer last took them from the folder.
    std::vector<std::set<std::string>> typed(pcs.size());
    const std::vector<std::string> colors = {"amber", "mint", "rose", "sky"};
    auto pick = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    auto shared_live = [](Computer& pc) {
        std::vector<notes::Note> out;
        for (auto& n : pc.live())
            if (!n.source || !n.source->starts_with("conflict:")) out.push_back(n);
        return out;
    };
    // Every note but the conflict copies, deleted ones included, in one query.
    struct Row {
        std::string content;
        int64_t updated_at;
        bool deleted;
    };
    auto shared_rows = [](Computer& pc) {
        std::map<std::string, Row> out;
        auto db = pc.app.ctx().state->db.lock();
        auto stmt = (*db)->prepare(
            "SELECT id, content, updated_at, deleted FROM notes "
            "WHERE source IS NULL OR source NOT LIKE 'conflict:%'");
        while (stmt->step())
            out[stmt->text(0)] = {stmt->text(1), stmt->integer(2), stmt->integer(3) != 0};
        return out;
    };
    auto live_rows = [&](Computer& pc) {
        std::vector<std::pair<std::string, std::string>> out;
        for (auto& [id, row] : shared_rows(pc))
            if (!row.deleted) out.emplace_back(id, row.content);
        return out;
    };
    int word = 0;
    // The text a record in the folder holds for a note now.
    auto folder_text = [&](const std::string& id) {
        const auto r = sync::parse_record(SyncFolder::read(folder / "notes" / (id + ".json")));
        return r ? r->note.content : std::string();
    };
    // After a pull took a note this computer had typed on, its words are
    // either still there, known to the computer that replaced them, or kept
    // in a conflict copy.
    int cycles = 0;
    auto cycle_checked = [&](size_t i) {
        Computer& pc = *pcs[i];
        const auto before = shared_rows(pc);
        pc.cycle();
        if (++cycles % 100 == 0)
            ASSERT_EQ(values(pc.sync().reader.read_all(folder)), sync::read_all_records(folder, false))
                << "the remembered records differ from a full read";
        const auto after = shared_rows(pc);
        for (auto& [id, was] : before) {
            if (was.deleted) continue;
            const auto found = after.find(id);
            const Row* now = found == after.end() ? nullptr : &found->second;
            if (now && now->updated_at == was.updated_at) continue;
            if (typed[i].erase(id) == 0) continue;
            if (now && !now->deleted && now->content.find(was.content) != std::string::npos) continue;
            if (now && now->deleted && folder_text(id).find(was.content) != std::string::npos) continue;
            bool kept = false;
            for (auto& copy : pc.conflict_copies_of(id)) kept |= copy.content == was.content;
            ASSERT_TRUE(kept) << "words lost on computer " << i << ": " << was.content << " now "
                              << (now ? now->content + (now->deleted ? " deleted" : "") + std::to_string(now->updated_at) : "gone") << " was " << was.updated_at << " folder "
                              << SyncFolder::read(folder / "notes" / (id + ".json"));
        }
    };
    constexpr int kOperations = 10'000;
    for (int op = 0; op < kOperations; ++op) {
        const size_t i = pick(pcs.size());
        Computer& pc = *pcs[i];
        const auto notes_here = live_rows(pc);
        const int kind = int(pick(10));
        if (kind < 3 || notes_here.size() < 2) {
            ASSERT_NO_FATAL_FAILURE(cycle_checked(i));
        } else if (kind == 3) {
            typed[i].insert(pc.create("新 " + std::to_string(++word)).id);
        } else if (kind < 7) {
            const auto& [id, content] = notes_here[pick(notes_here.size())];
            pc.edit(id, content + " w" + std::to_string(++word));
            typed[i].insert(id);
        } else if (kind == 7) {
            const auto& id = notes_here[pick(notes_here.size())].first;
            pc.app.ok("delete_note_cmd", {{"id", id}});
            typed[i].erase(id);
        } else {
            pc.recolor(notes_here[pick(notes_here.size())].first, colors[pick(colors.size())]);
        }
    }
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < pcs.size(); ++i) ASSERT_NO_FATAL_FAILURE(cycle_checked(i));

    auto summary = [&](Computer& pc) {
        std::map<std::string, std::pair<std::string, std::string>> out;
        for (auto& n : shared_live(pc)) out[n.id] = {n.content, n.color};
        return out;
    };
    const auto first = summary(*pcs[0]);
    for (size_t i = 1; i < pcs.size(); ++i) EXPECT_EQ(summary(*pcs[i]), first) << "computer " << i;
    pcs.clear();
    fs::remove_all(folder);
}

}  // namespace

// A sync folder chosen through a symbolic link shares its key salt like any
// other; links inside it are still refused.
TEST_F(EncryptedSync, AFolderReachedThroughALinkSharesItsSalt) {
    QUILLPAD_SKIP_ON_WINDOWS("Wine makes no symbolic links");
    const fs::path link = make_temp_dir("sync-link") / "shared";
    fs::create_directory_symlink(folder, link);
    a.app.ctx().state->config.lock()->sync.dir = path_to_utf8(link);
    set_password(a, "共同的密码");
    ASSERT_TRUE(fs::exists(folder / "keysalt.json"));
    const auto salt = notes::kv_get(**a.app.ctx().state->db.lock(), "vault_session_salt");
    EXPECT_EQ(sync::agree_key_salt(b.sync(), "别的"), salt);
    const auto id = encrypted(a, "经由链接");
    a.cycle();
    EXPECT_TRUE(fs::exists(folder / "notes" / (id + ".json")));
    fs::remove_all(link.parent_path());
}

namespace {

#ifndef _WIN32
// In a forked child: the calls that make hard links fail with EPERM, as on
// file systems without them, and renameat2 with `rename_errno` when not 0.
void refuse_links(int rename_errno) {
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_linkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_link, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    if (rename_errno != 0) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | unsigned(rename_errno)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(3);
}
#endif

}  // namespace

// Where hard links cannot be made the salt file is still created, once.
TEST_F(SyncFolder, TheKeySaltFileNeedsNoHardLinks) {
    QUILLPAD_SKIP_ON_WINDOWS("forks a child under a seccomp filter");
#ifndef _WIN32
    for (const int rename_errno : {0, EINVAL}) {
        fs::remove(root / "keysalt.json");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            refuse_links(rename_errno);
            const bool first = sync::agree_key_salt(root, "第一") == std::optional<std::string>("第一");
            const bool second = sync::agree_key_salt(root, "第二") == std::optional<std::string>("第一");
            _exit(first && second ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "renameat2 errno " << rename_errno;
        EXPECT_EQ(read(root / "keysalt.json"), R"({"salt":"第一"})") << "renameat2 errno " << rename_errno;
        for (const auto& entry : fs::directory_iterator(root))
            EXPECT_EQ(entry.path().filename(), "keysalt.json") << "left behind";
    }
#endif
}

namespace {

// Computers that do not share a folder or a clock: each has its own folder,
// joined to the others by a copier that delays, reorders and duplicates
// copies (so an older file often lands over a newer one), and its own clock,
// skewed by minutes to hours and jumping forwards and back (now and then by
// a month, so tombstones are purged). All share one master password; the
// copier carries the key salt file like any other. Seeded:
// QUILLPAD_SYNC_SEED replays a run: the operations and the copier's choices
// repeat; note ids and salts do not, so a tie that the engine breaks by id
// or by an encrypted text's keyed fingerprint may now and then go the
// other way.
class SeparateFolders {
public:
    static constexpr const char* kPassword = "大家的主密码";

    explicit SeparateFolders(unsigned seed) : rng_(seed) {
        for (const char* name : {"甲", "乙", "丙"}) {
            folders_.push_back(make_temp_dir("sync-own"));
            pcs_.push_back(std::make_unique<Computer>(name, folders_.back(), clock_));
            pcs_.back()->skew = pick_skew();
        }
        // The first to set the password proposes the salt; the copier
        // brings it to the others before they set theirs.
        set_password(0);
        for (size_t to = 1; to < size(); ++to) place(folders_[to], kSaltFile, read_text(folders_[0] / kSaltFile), {});
        for (size_t i = 1; i < size(); ++i) set_password(i);
    }
    ~SeparateFolders() {
        pcs_.clear();
        for (auto& f : folders_) fs::remove_all(f);
    }
    size_t size() const { return pcs_.size(); }
    Computer& pc(size_t i) { return *pcs_[i]; }
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }
    void jump_clock(size_t i) { pcs_[i]->skew = pick(20) == 0 ? 31 * kDay : pick_skew(); }

    // One step of the copier: a snapshot of one file taken now and
    // delivered later (sometimes twice), and the copies that are due.
    void copier_step() {
        ++step_;
        const size_t from = pick(size());
        const auto names = in_replay_order(carried_names(folders_[from]), folders_[from]);
        if (!names.empty()) {
            const std::string& name = names[pick(names.size())];
            const std::string bytes = read_text(folders_[from] / name);
            for (int copies = pick(8) == 0 ? 2 : 1; copies > 0; --copies) {
                size_t to = pick(size() - 1);
                to += to >= from;
                in_flight_.push_back({to, name, bytes, step_ + int(pick(40))});
            }
        }
        std::vector<Copy> due;
        std::erase_if(in_flight_, [&](Copy& c) {
            if (c.due > step_) return false;
            due.push_back(std::move(c));
            return true;
        });
        std::shuffle(due.begin(), due.end(), rng_);
        for (const Copy& c : due) place(folders_[c.to], c.name, c.bytes, std::nullopt);
    }

    // After the copier: every file of the newest modification time goes to
    // every folder, its time kept, as a copier that compares times does.
    bool exchange_newest() {
        std::map<std::string, std::pair<fs::file_time_type, fs::path>> newest;
        for (const auto& f : folders_)
            for (const auto& name : carried_names(f)) {
                const fs::path p = f / name;
                const auto t = fs::last_write_time(p);
                auto [it, fresh] = newest.try_emplace(name, t, p);
                if (!fresh && t > it->second.first) it->second = {t, p};
            }
        bool changed = false;
        for (const auto& [name, source] : newest) {
            const std::string bytes = read_text(source.second);
            for (const auto& f : folders_) {
                const fs::path p = f / name;
                if (fs::exists(p) && read_text(p) == bytes) continue;
                place(f, name, bytes, source.first);
                changed = true;
            }
        }
        return changed;
    }

private:
    struct Copy {
        size_t to;
        std::string name, bytes;
        int due;
    };
    static constexpr const char* kSaltFile = "keysalt.json";

    void set_password(size_t i) {
        pcs_[i]->app.ok("vault_set_password_cmd", {{"oldPassword", nullptr}, {"newPassword", kPassword}});
    }
    int64_t pick_skew() { return (int64_t(pick(7)) - 3) * kHour + (int64_t(pick(61)) - 30) * 60'000; }
    // What the copier carries, relative to the folder: the record files and the key salt.
    static std::vector<std::string> carried_names(const fs::path& folder) {
        std::vector<std::string> out;
        if (fs::exists(folder / kSaltFile)) out.push_back(kSaltFile);
        if (!fs::exists(folder / "notes")) return out;
        for (auto& e : fs::directory_iterator(folder / "notes")) {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".json") && name.front() != '.') out.push_back("notes/" + name);
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // Note ids are random, so names in their own order would make the
    // copier pick differently in each replay of a seed. A record's creation
    // stamp comes from the run's clock and stays with its note.
    std::vector<std::string> in_replay_order(std::vector<std::string> names, const fs::path& folder) {
        auto key = [&](const std::string& name) -> const std::pair<int64_t, std::string>& {
            auto known = replay_keys_.find(name);
            if (known != replay_keys_.end()) return known->second;
            const auto r = sync::parse_record(read_text(folder / name));
            return replay_keys_[name] = {r ? r->note.created_at : 0, r ? r->note.content : name};
        };
        std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
            return std::tie(key(a), a) < std::tie(key(b), b);
        });
        return names;
    }
    static void place(const fs::path& folder, const std::string& name, const std::string& bytes,
                      std::optional<fs::file_time_type> time) {
        const fs::path target = folder / name;
        fs::create_directories(target.parent_path());
        const fs::path temp = target.parent_path() / (".copier-" + target.filename().string());
        write_text(temp, bytes);
        if (time) fs::last_write_time(temp, *time);
        fs::rename(temp, target);
    }

    std::mt19937 rng_;
    int64_t clock_ = 1'800'000'000'000;  // the same in every replay
    std::map<std::string, std::pair<int64_t, std::string>> replay_keys_;
    std::vector<fs::path> folders_;
    std::vector<std::unique_ptr<Computer>> pcs_;
    std::vector<Copy> in_flight_;
    int step_ = 0;
};

struct Row {
    std::string content, color;  // the text as the vault opens it
    int64_t updated_at = 0;
    bool deleted = false, encrypted = false;
    std::string copy_of;  // a conflict copy: the id of its note
};

// Every note, deleted ones and conflict copies included, its text readable.
std::map<std::string, Row> all_rows(Computer& pc) {
    std::map<std::string, Row> out;
    {
        auto db = pc.app.ctx().state->db.lock();
        auto stmt = (*db)->prepare("SELECT id, content, color, updated_at, deleted, encrypted, source FROM notes");
        while (stmt->step()) {
            Row& row = out[stmt->text(0)];
            row = {stmt->text(1), stmt->text(2), stmt->integer(3), stmt->integer(4) != 0, stmt->integer(5) != 0, ""};
            const std::string source = stmt->kind(6) == notes::Statement::Kind::Text ? stmt->text(6) : "";
            if (source.starts_with("conflict:")) row.copy_of = source.substr(source.rfind(':') + 1);
        }
    }
    for (auto& [id, row] : out) {
        if (!row.encrypted) continue;
        const auto shown = pc.app.ctx().notes.cipher.for_page(*pc.note(id));
        row.content = shown.locked ? "(does not open)" : shown.content;
    }
    return out;
}

std::string text_of(Computer& pc, const std::string& id) {
    return pc.app.ctx().notes.cipher.for_page(*pc.note(id)).content;
}

// A note taken from the folder has a seen marker; a copy made here has none.
bool made_here(Computer& pc, const std::string& id) {
    return !notes::kv_get(**pc.app.ctx().state->db.lock(), "sync:seen:" + id);
}

// The words of a text ("w17" and "新17"), which the run makes unique.
std::set<std::string> words_of(const std::string& text) {
    std::set<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;) out.insert(w);
    return out;
}

bool holds_a_word_not_in(const std::string& copy, const std::string& note) {
    const auto there = words_of(note);
    for (const auto& w : words_of(copy))
        if (!there.count(w)) return true;
    return false;
}

// The words every computer keeps of a note in its live conflict copies.
std::set<std::string> copied_everywhere(SeparateFolders& run, const std::string& id) {
    std::optional<std::set<std::string>> out;
    for (size_t j = 0; j < run.size(); ++j) {
        std::set<std::string> here;
        for (const auto& [copy_id, row] : all_rows(run.pc(j)))
            if (row.copy_of == id && !row.deleted) here.merge(words_of(row.content));
        if (!out) out = std::move(here);
        else std::erase_if(*out, [&](const std::string& w) { return !here.count(w); });
    }
    return out.value_or(std::set<std::string>{});
}

}  // namespace

// Thousands of creates, edits, deletes, restores, recolours, encryptions,
// decryptions and clock jumps on three computers with their own folders and
// clocks, then quiet and a full exchange. Then: all agree, conflict copies
// included; every word typed into a note is in the final note or in a
// conflict copy of it on every computer. Only a deletion made where the
// word had been seen (and not undone by a later restore) may throw it
// away, and of a note live at the end only once a tombstone holding it was
// purged (the trash emptied after its 30 days); a note deleted when nobody
// held a newer version, and not changed or restored afterwards, is not live;
// and every conflict copy, when made, held a word that the note it lost to
// lacked.
TEST(SyncModel, OwnFoldersAndClocksAgreeLoseNoWordsAndKeepDeletes) {
    const char* given = std::getenv("QUILLPAD_SYNC_SEED");
    const unsigned seed = given ? unsigned(std::stoul(given)) : std::random_device{}();
    SeparateFolders run(seed);
    const std::vector<std::string> colors = {"amber", "mint", "rose", "sky"};
    std::vector<std::string> created;  // in creation order, for seeded picks
    std::map<std::string, std::vector<std::pair<size_t, std::string>>> typed;  // id: (computer, word)
    std::set<std::string> must_stay_deleted;
    // id: the words a deletion threw away, seen by the computer that deleted,
    // each with the newest stamp of such a deletion.
    std::map<std::string, std::map<std::string, int64_t>> discarded;
    // id: the words of its tombstones purged somewhere.
    std::map<std::string, std::set<std::string>> emptied;
    int word = 0;
    auto thrown_away_by_deletion = [&](size_t i, const std::string& id) {
        const int64_t at = run.pc(i).note(id)->updated_at;
        for (const auto& w : words_of(text_of(run.pc(i), id))) discarded[id][w] = std::max(discarded[id][w], at);
    };
    // A restore brings the deleted words back: a deletion stamped before it
    // that saw them no longer throws them away.
    auto kept_by_restore = [&](size_t i, const std::string& id) {
        const int64_t at = run.pc(i).note(id)->updated_at;
        for (const auto& w : words_of(text_of(run.pc(i), id)))
            if (auto d = discarded[id].find(w); d != discarded[id].end() && d->second < at) discarded[id].erase(d);
    };

    auto cycle_checked = [&](size_t i) {
        Computer& pc = run.pc(i);
        const auto before = all_rows(pc);
        pc.cycle();
        const auto after = all_rows(pc);
        for (const auto& [id, row] : before)
            if (row.deleted && !after.count(id)) emptied[id].merge(words_of(row.content));
        for (const auto& [id, copy] : after) {
            if (copy.copy_of.empty() || before.count(id) || !made_here(pc, id)) continue;
            const auto note = after.find(copy.copy_of);  // gone: purged in the same pull
            if (note == after.end() || note->second.deleted) continue;
            ASSERT_TRUE(holds_a_word_not_in(copy.content, note->second.content))
                << "a copy without a cause on computer " << i << ": " << copy.content << " / " << note->second.content;
        }
    };
    // The model's notes here (no conflict copies) that pass `test`.
    auto notes_here = [&](size_t i, auto&& test) {
        const auto rows = all_rows(run.pc(i));
        std::vector<std::string> out;
        for (const auto& id : created)
            if (auto r = rows.find(id); r != rows.end() && test(r->second)) out.push_back(id);
        return out;
    };
    auto newest_anywhere = [&](const std::string& id) {
        int64_t newest = 0;
        for (size_t j = 0; j < run.size(); ++j)
            if (auto n = run.pc(j).note(id)) newest = std::max(newest, n->updated_at);
        return newest;
    };
    auto pick_from = [&](const std::vector<std::string>& ids) -> std::optional<std::string> {
        if (ids.empty()) return std::nullopt;
        return ids[run.pick(ids.size())];
    };

    constexpr int kOperations = 3000;
    for (int op = 0; op < kOperations; ++op) {
        run.copier_step();
        const size_t i = run.pick(run.size());
        Computer& pc = run.pc(i);
        const auto live = notes_here(i, [](const Row& r) { return !r.deleted; });
        const size_t kind = run.pick(22);
        if (kind < 6) {
            ASSERT_NO_FATAL_FAILURE(cycle_checked(i));
        } else if (kind < 8 || live.empty()) {
            const std::string w = "新" + std::to_string(++word);
            const auto id = pc.create(w).id;
            created.push_back(id);
            typed[id].emplace_back(i, w);
        } else if (kind < 14) {
            const auto& id = live[run.pick(live.size())];
            const std::string w = "w" + std::to_string(++word);
            pc.edit(id, text_of(pc, id) + " " + w);
            typed[id].emplace_back(i, w);
            must_stay_deleted.erase(id);
        } else if (kind < 16) {
            const auto& id = live[run.pick(live.size())];
            const int64_t before = newest_anywhere(id);
            pc.app.ok("delete_note_cmd", {{"id", id}});
            thrown_away_by_deletion(i, id);
            if (pc.note(id)->updated_at > before) must_stay_deleted.insert(id);
        } else if (kind < 17) {
            const auto id = pick_from(notes_here(i, [](const Row& r) { return r.deleted; }));
            if (!id) continue;
            pc.app.ok("restore_note_cmd", {{"id", *id}});
            kept_by_restore(i, *id);
            must_stay_deleted.erase(*id);
        } else if (kind < 19) {
            const auto& id = live[run.pick(live.size())];
            pc.recolor(id, colors[run.pick(colors.size())]);
            must_stay_deleted.erase(id);  // a change, stamped later than a deletion elsewhere, wins
        } else if (kind < 21) {
            const bool encrypt = kind == 19;
            const auto id = pick_from(notes_here(i, [&](const Row& r) { return !r.deleted && r.encrypted != encrypt; }));
            if (!id) continue;
            pc.app.ok(encrypt ? "vault_encrypt_note_cmd" : "vault_decrypt_note_cmd", {{"id", *id}});
            must_stay_deleted.erase(*id);
        } else {
            run.jump_clock(i);
        }
    }

    // Quiet: clocks stay where they are, the copier compares times.
    for (int round = 0; round < 12; ++round) {
        for (size_t i = 0; i < run.size(); ++i)
            for (int twice = 0; twice < 2; ++twice) ASSERT_NO_FATAL_FAILURE(cycle_checked(i));
        if (!run.exchange_newest() && round > 2) break;
    }

    std::map<std::string, std::pair<std::string, std::string>> first;
    for (size_t i = 0; i < run.size(); ++i) {
        std::map<std::string, std::pair<std::string, std::string>> live;
        for (const auto& [id, row] : all_rows(run.pc(i)))
            if (!row.deleted) live[id] = {row.content, row.color};
        if (i == 0) first = live;
        else EXPECT_EQ(live, first) << "computer " << i << " differs from computer 0";
    }
    for (const auto& id : must_stay_deleted) EXPECT_FALSE(first.count(id)) << "deleted note back: " << id;
    for (const auto& [id, words] : typed) {
        const auto final_note = first.find(id);
        const bool live_at_end = final_note != first.end();
        std::set<std::string> kept = copied_everywhere(run, id);
        if (live_at_end) kept.merge(words_of(final_note->second.first));
        // Deleted at the end: the deleted text, which a restore brings back.
        for (size_t j = 0; !live_at_end && j < run.size(); ++j)
            if (auto n = run.pc(j).note(id); n && n->deleted) kept.merge(words_of(text_of(run.pc(j), id)));
        for (const auto& [i, w] : words) {
            const bool thrown_away = discarded[id].count(w) && (!live_at_end || emptied[id].count(w));
            EXPECT_TRUE(kept.count(w) || thrown_away)
                << "word " << w << " typed on computer " << i << " into " << id << " ("
                << (live_at_end ? "live" : "deleted") << " at the end) is lost";
        }
    }
}
