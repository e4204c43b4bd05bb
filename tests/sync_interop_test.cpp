// Notes pushed by one build's sync engine into a folder shared with the
// other build are pulled by the other's engine: a plain note and one
// encrypted under the shared password, through a folder whose name holds
// Chinese and a space. scripts/test.sh runs these as it runs Interop.*
// (interop_test.cpp); without QUILLPAD_INTEROP_DIR they skip.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "interop_files.hpp"
#include "notes/note_store.hpp"
#include "platform/os/files.hpp"
#include "sync/sync_engine.hpp"
#include "test_app.hpp"

namespace quillpad::sync {
namespace {

using quillpad::testing::interop_dir;
using quillpad::testing::kOtherSystem;
using quillpad::testing::kThisSystem;
using quillpad::testing::TestApp;

const std::string kPassword = "同步 密码 ✓";
std::string plain_text_of(const std::string& system) { return "明文便签，来自 " + system; }
std::string secret_text_of(const std::string& system) { return "加密便签，来自 " + system; }

std::filesystem::path ids_file(const std::filesystem::path& dir, const std::string& system) {
    return dir / (system + ".sync-ids");
}

// This system's application, syncing with the shared folder under the
// shared password (the first system to set it leaves the folder's salt).
void join_the_folder(TestApp& app, const std::filesystem::path& dir) {
    const auto folder = dir / platform::path_from_utf8("同步 目录");
    std::filesystem::create_directories(folder);
    app.ctx().state->config.lock()->sync = {true, platform::path_to_utf8(folder), 2};
    app.ok("vault_set_password_cmd", {{"oldPassword", nullptr}, {"newPassword", kPassword}});
}

std::string create(TestApp& app, const std::string& text) {
    const std::string id = app.ok("create_note_cmd", {{"opts", nlohmann::json::object()}})["id"];
    app.ok("save_note_content_cmd", {{"id", id}, {"content", text}});
    return id;
}

TEST(SyncInterop, PushesNotesForTheOtherSystem) {
    const auto dir = interop_dir();
    if (!dir) GTEST_SKIP() << "QUILLPAD_INTEROP_DIR is not set";
    TestApp app;
    join_the_folder(app, *dir);
    const std::string plain = create(app, plain_text_of(kThisSystem));
    const std::string secret = create(app, secret_text_of(kThisSystem));
    app.ok("vault_encrypt_note_cmd", {{"id", secret}});
    run_cycle(app.ctx().sync);
    ASSERT_EQ(app.ctx().sync.outcome().error, std::nullopt);
    std::ofstream(ids_file(*dir, kThisSystem), std::ios::binary) << plain << '\n' << secret << '\n';
}

TEST(SyncInterop, PullsTheNotesOfTheOtherSystem) {
    const auto dir = interop_dir();
    if (!dir) GTEST_SKIP() << "QUILLPAD_INTEROP_DIR is not set";
    std::ifstream in(ids_file(*dir, kOtherSystem), std::ios::binary);
    if (!in) {
        if (quillpad::testing::other_system_required()) FAIL() << "no notes pushed by " << kOtherSystem;
        GTEST_SKIP() << "no notes pushed by " << kOtherSystem << " yet";
    }
    std::string plain, secret;
    std::getline(in, plain) && std::getline(in, secret);
    TestApp app;
    join_the_folder(app, *dir);
    run_cycle(app.ctx().sync);
    EXPECT_EQ(app.ctx().sync.outcome().error, std::nullopt);
    const auto plain_note = app.ok("get_note_cmd", {{"id", plain}});
    EXPECT_EQ(plain_note["content"], plain_text_of(kOtherSystem));
    const auto secret_note = app.ok("get_note_cmd", {{"id", secret}});
    EXPECT_TRUE(secret_note["encrypted"]);
    EXPECT_FALSE(secret_note["locked"]);
    EXPECT_EQ(secret_note["content"], secret_text_of(kOtherSystem));
}

}  // namespace
}  // namespace quillpad::sync
