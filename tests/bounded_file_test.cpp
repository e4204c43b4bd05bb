// A file read out of a folder someone else fills: whatever stands under the
// name is looked at first, and only a regular file within the cap is read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "base/handle.hpp"
#include "platform/os/bounded_file.hpp"
#include "test_app.hpp"

using namespace quillpad;
using platform::BoundedReadResult;
namespace fs = std::filesystem;

namespace {

constexpr uint64_t kCap = 8;

struct Case {
    const char* name;
    BoundedReadResult result;
    std::string bytes = "";
    uint64_t size = 0;
};

// One entry of every kind the folder may hold.
void fill(const fs::path& dir) {
    std::ofstream(dir / "small") << "12345678";
    std::ofstream(dir / "over") << "123456789";
    std::ofstream(dir / "empty");
    // Sparse: 1 GiB that takes no room on the disk.
    std::ofstream(dir / "huge");
    fs::resize_file(dir / "huge", uint64_t{1} << 30);
    fs::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    fs::create_symlink("small", dir / "link-to-file");
    fs::create_symlink("folder", dir / "link-to-folder");
    fs::create_symlink("fifo", dir / "link-to-fifo");
    fs::create_symlink("/dev/zero", dir / "link-to-device");
    fs::create_symlink("nowhere", dir / "dangling");
}

}  // namespace

TEST(BoundedFile, ReadsOnlyRegularFilesWithinTheCap) {
    const auto dir = quillpad::testing::make_temp_dir("bounded");
    fill(dir);
    const base::FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder);
    const Case cases[] = {
        {"small", BoundedReadResult::Read, "12345678", 8},
        {"empty", BoundedReadResult::Read, "", 0},
        {"link-to-file", BoundedReadResult::Read, "12345678", 8},
        {"over", BoundedReadResult::TooLarge, "", 9},
        {"huge", BoundedReadResult::TooLarge, "", uint64_t{1} << 30},
        {"folder", BoundedReadResult::NotRegular},
        {"fifo", BoundedReadResult::NotRegular},
        {"link-to-folder", BoundedReadResult::NotRegular},
        {"link-to-fifo", BoundedReadResult::NotRegular},
        {"link-to-device", BoundedReadResult::NotRegular},
        {"missing", BoundedReadResult::Failed},
        {"dangling", BoundedReadResult::Failed},
    };
    for (const auto& c : cases) {
        const auto read = platform::read_bounded_file(folder.get(), c.name, kCap);
        EXPECT_EQ(read.result, c.result) << c.name;
        EXPECT_EQ(read.bytes, c.bytes) << c.name;
        EXPECT_EQ(read.size, c.size) << c.name;
    }
    EXPECT_EQ(platform::read_bounded_file(folder.get(), "missing", kCap).error,
              std::errc::no_such_file_or_directory);
    // Refusing links: every link is NotRegular, the files themselves still read.
    for (const char* name : {"link-to-file", "link-to-folder", "dangling"})
        EXPECT_EQ(platform::read_bounded_file(folder.get(), name, kCap, platform::SymbolicLinks::Refuse).result,
                  BoundedReadResult::NotRegular) << name;
    EXPECT_EQ(platform::read_bounded_file(folder.get(), "small", kCap, platform::SymbolicLinks::Refuse).bytes,
              "12345678");
    fs::remove_all(dir);
}
