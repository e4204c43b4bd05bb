// Another local user must not read the notes: the data folder and every
// file kept in it belong to the owner alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "skip_on.hpp"
#include "test_app.hpp"

using namespace quillpad;
namespace fs = std::filesystem;

namespace {

fs::perms mode_of(const fs::path& path) { return fs::status(path).permissions(); }

constexpr fs::perms kPrivateFile = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kPrivateFolder = fs::perms::owner_all;

}  // namespace

TEST(PrivateFiles, StartUpMakesTheDataFolderAndItsFilesPrivate) {
    QUILLPAD_SKIP_ON_WINDOWS("checks mode bits; os_layer_test checks the owner-only access lists");
    quillpad::testing::TestApp app(false);
    // What an older build, or a wide umask, left behind.
    for (const char* name : {"config.json", "config.json.bak", "quillpad.db-wal", "quillpad.db-shm"})
        std::ofstream(app.dir / name) << (name[0] == 'c' ? "{}" : "");
    for (const auto& entry : fs::directory_iterator(app.dir))
        fs::permissions(entry.path(), fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
    fs::permissions(app.dir, fs::perms::all);
    const auto dir = app.dir;
    app.app = std::make_unique<app::Application>(
        app.shell, app::ApplicationOptions{[dir] { return dir; }, true, false, [](int) {}});
    app.start();
    app.ok("create_note_cmd", {{"opts", nlohmann::json::object()}});
    app.ok("save_templates_config_cmd", {{"templates", {{"dir", "/t"}}}});

    EXPECT_EQ(mode_of(dir), kPrivateFolder);
    EXPECT_EQ(mode_of(dir / "logs"), kPrivateFolder);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(dir));
    for (const char* name : {"config.json", "config.json.bak", "quillpad.db", "quillpad.db-wal",
                             "quillpad.db-shm"})
        EXPECT_NE(std::find(files.begin(), files.end(), fs::path(name)), files.end()) << name;
    EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                            [](const fs::path& f) { return *f.begin() == "logs"; }));
    for (const auto& file : files) EXPECT_EQ(mode_of(dir / file), kPrivateFile) << file;
}
