// The OS layer's folder, in both suites: entries are reached by name only,
// a new name is never taken twice, and a folder's stamp shows its changes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/os/files.hpp"
#include "platform/os/folder.hpp"
#include "skip_on.hpp"
#include "test_app.hpp"
#include "write_time.hpp"

namespace quillpad::platform {
namespace {

namespace fs = std::filesystem;
using quillpad::testing::make_temp_dir;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct FolderTest : ::testing::Test {
    fs::path dir = make_temp_dir("文件夹 folder");
    fs::path outside = make_temp_dir("外面 outside");
    Folder folder = Folder::open(dir, SymbolicLinks::Refuse);
    ~FolderTest() override {
        { const Folder closed = std::move(folder); }  // Windows lets nobody remove a held folder
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove_all(outside, ec);
    }
    fs::path at(const std::string& name) const { return dir / path_from_utf8(name); }
};

TEST_F(FolderTest, ANewNameIsTakenOnceAndListedWithItsVersion) {
    ASSERT_TRUE(folder) << folder.open_error().message();
    EXPECT_EQ(folder.create("便签 1.json", "12345").result, EntryResult::Done);
    EXPECT_EQ(folder.create("便签 1.json", "other").result, EntryResult::NameTaken);
    EXPECT_EQ(read_text(at("便签 1.json")), "12345");
    fs::create_directory(dir / "sub");
    std::error_code error;
    const auto entries = folder.list(error);
    EXPECT_FALSE(error) << error.message();
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& entry : entries) {
        if (entry.name == "sub") {
            EXPECT_FALSE(entry.regular);
            continue;
        }
        EXPECT_EQ(entry.name, "便签 1.json");
        ASSERT_TRUE(entry.regular);
        EXPECT_EQ(entry.regular->size, 5);
        EXPECT_EQ(folder.regular_file(entry.name), entry.regular);
    }
    EXPECT_FALSE(folder.regular_file("sub"));
    EXPECT_FALSE(folder.regular_file("missing"));
    const auto read = folder.read("便签 1.json", 5, SymbolicLinks::Refuse);
    EXPECT_EQ(read.result, BoundedReadResult::Read);
    EXPECT_EQ(read.bytes, "12345");
    EXPECT_EQ(folder.read("便签 1.json", 4, SymbolicLinks::Refuse).result, BoundedReadResult::TooLarge);
}

TEST_F(FolderTest, AMoveReplacesOnlyWhenAskedTo) {
    ASSERT_EQ(folder.create("old", "old").result, EntryResult::Done);
    ASSERT_EQ(folder.create("new", "new").result, EntryResult::Done);
    const auto before = folder.regular_file("old");
    EXPECT_EQ(folder.move("new", "old", Replace::Never).result, EntryResult::NameTaken);
    EXPECT_EQ(read_text(dir / "old"), "old");
    EXPECT_EQ(read_text(dir / "new"), "new");
    EXPECT_EQ(folder.move("new", "old", Replace::Existing).result, EntryResult::Done);
    EXPECT_EQ(read_text(dir / "old"), "new");
    EXPECT_FALSE(fs::exists(dir / "new"));
    // Same size, and perhaps the same time: another file all the same.
    EXPECT_NE(folder.regular_file("old"), before);
    EXPECT_EQ(folder.move("old", "fresh", Replace::Never).result, EntryResult::Done);
    EXPECT_EQ(read_text(dir / "fresh"), "new");
    EXPECT_FALSE(folder.remove("fresh"));
    EXPECT_FALSE(fs::exists(dir / "fresh"));
    EXPECT_TRUE(folder.remove("fresh"));
}

TEST_F(FolderTest, ANameThatIsNotOneEntryIsRefused) {
    fs::create_directory(dir / "sub");
    std::ofstream(outside / "victim") << "keep";
    ASSERT_EQ(folder.create("kept", "kept").result, EntryResult::Done);
    const std::string escape = "../" + path_to_utf8(outside.filename()) + "/victim";
    std::vector<std::string> names = {"", ".", "..", escape, "sub/inner", std::string("nul\0x", 5)};
#ifdef _WIN32
    names.insert(names.end(), {"..\\" + path_to_utf8(outside.filename()) + "\\victim", "kept:stream"});
    EXPECT_EQ(folder.create("\xFF", "x").result, EntryResult::Failed) << "a name that is not UTF-8";
#endif
    for (const auto& name : names) {
        EXPECT_FALSE(is_entry_name(name)) << name;
        EXPECT_EQ(folder.create(name, "x").result, EntryResult::Failed) << name;
        EXPECT_EQ(folder.move("kept", name, Replace::Existing).result, EntryResult::Failed) << name;
        EXPECT_EQ(folder.read(name, 100, SymbolicLinks::Follow).result, BoundedReadResult::Failed) << name;
        EXPECT_TRUE(folder.remove(name)) << name;
        EXPECT_FALSE(folder.regular_file(name)) << name;
    }
    EXPECT_EQ(read_text(outside / "victim"), "keep");
    EXPECT_EQ(read_text(dir / "kept"), "kept");
    EXPECT_FALSE(fs::exists(dir / "sub" / "inner"));
    for (const std::string name : {"a.json", ".a.tmp-00ff", "NUL", "con.json", "便签 名"})
        EXPECT_TRUE(is_entry_name(name)) << name;
}

TEST_F(FolderTest, ADeviceNameIsAPlainFileInside) {
    // On Windows NUL and COM1 are devices by their names alone, anywhere.
    for (const std::string name : {"NUL", "com1.json"}) {
        EXPECT_EQ(folder.create(name, "file").result, EntryResult::Done) << name;
        EXPECT_EQ(folder.read(name, 100, SymbolicLinks::Refuse).bytes, "file") << name;
        EXPECT_TRUE(folder.regular_file(name)) << name;
        EXPECT_FALSE(folder.remove(name)) << name;
    }
}

TEST_F(FolderTest, TheFolderStampChangesWithEveryEntryMovedIn) {
    const auto long_ago = fs::file_time_type::clock::now() - std::chrono::hours(1);
    quillpad::testing::set_write_time(dir, long_ago);
    const auto before = folder_version(dir);
    ASSERT_TRUE(before);
    EXPECT_EQ(folder_version(dir), before);
    const int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
    // Since 1970, as the clock counts: the sync engine compares the two.
    EXPECT_NEAR(double(before->mtime_ns), double(now_ns - 3600'000'000'000LL), 60e9);
    ASSERT_EQ(folder.create(".t", "x").result, EntryResult::Done);
    quillpad::testing::set_write_time(dir, long_ago);
    ASSERT_EQ(folder.move(".t", "a.json", Replace::Never).result, EntryResult::Done);
    EXPECT_NE(folder_version(dir), before);
    EXPECT_FALSE(folder_version(dir / "a.json"));
    EXPECT_FALSE(folder_version(dir / "missing"));
}

TEST_F(FolderTest, OnlyAFolderOpensAndAMissingOneSaysWhy) {
    std::ofstream(dir / "file") << "x";
    EXPECT_FALSE(Folder::open(dir / "file", SymbolicLinks::Follow));
    const auto missing = Folder::open(dir / "missing", SymbolicLinks::Follow);
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.open_error());
    EXPECT_TRUE(may_add_entries(dir));
    EXPECT_FALSE(may_add_entries(dir / "missing"));
}

// What is made lands in the folder opened, even when its name has been
// given to another folder since: POSIX works on the open folder itself,
// and Windows lets nobody rename a folder held open.
TEST_F(FolderTest, WhatIsMadeLandsInTheFolderOpened) {
    fs::path moved = dir;
    moved += " moved";
    std::error_code renamed;
    fs::rename(dir, moved, renamed);
    if (!renamed) fs::create_directory(dir);
#ifdef _WIN32
    EXPECT_TRUE(renamed) << "a held folder was renamed";
#endif
    ASSERT_EQ(folder.create("made", "x").result, EntryResult::Done);
    EXPECT_EQ(read_text((renamed ? dir : moved) / "made"), "x");
    if (!renamed) EXPECT_FALSE(fs::exists(dir / "made"));
    std::error_code ec;
    fs::remove_all(moved, ec);
}

TEST_F(FolderTest, ALinkInPlaceOfTheFolderIsRefusedWhenAsked) {
    QUILLPAD_SKIP_ON_WINDOWS("Wine makes no symbolic links");
    fs::create_directory_symlink(outside, dir / "link");
    EXPECT_FALSE(Folder::open(dir / "link", SymbolicLinks::Refuse));
    EXPECT_TRUE(Folder::open(dir / "link", SymbolicLinks::Follow));
    EXPECT_FALSE(folder_version(dir / "link"));
    ASSERT_EQ(folder.create("target", "t").result, EntryResult::Done);
    fs::create_symlink(dir / "target", dir / "file-link");
    EXPECT_EQ(folder.create("file-link", "x").result, EntryResult::NameTaken);
    EXPECT_FALSE(folder.regular_file("file-link"));
    EXPECT_EQ(folder.read("file-link", 10, SymbolicLinks::Refuse).result, BoundedReadResult::NotRegular);
    EXPECT_EQ(read_text(dir / "target"), "t");
}

}  // namespace
}  // namespace quillpad::platform
