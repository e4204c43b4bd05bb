#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/os/data_folder.hpp"

using namespace quillpad::platform;
namespace fs = std::filesystem;

namespace {

class DataFolderExe : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = fs::path(::testing::TempDir()) / "quillpad_data_folder" / info->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    fs::path dir_;
};

// Sets or unsets a variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST_F(DataFolderExe, PortableNeedsARegularMarkerFile) {
    EXPECT_FALSE(has_portable_marker(dir_));
    fs::create_directory(dir_ / "quillpad.portable");
    EXPECT_FALSE(has_portable_marker(dir_));
    fs::remove(dir_ / "quillpad.portable");
    std::ofstream(dir_ / "quillpad.portable") << "";
    EXPECT_TRUE(has_portable_marker(dir_));
}

TEST_F(DataFolderExe, PortableDataFolderIsCreatedBesideTheExecutable) {
    EXPECT_EQ(resolve_data_folder(dir_), dir_ / "data");
    EXPECT_TRUE(fs::is_directory(dir_ / "data"));
    EXPECT_EQ(fs::status(dir_ / "data").permissions(), fs::perms::owner_all);
    EXPECT_EQ(portable_webview_dir(dir_), dir_ / "data" / "webview");
    EXPECT_TRUE(fs::is_directory(dir_ / "data" / "webview"));
}

TEST_F(DataFolderExe, WebviewFolderIsAbsentWhenItCannotBeCreated) {
    std::ofstream(dir_ / "data") << "a file, not a folder";
    EXPECT_EQ(portable_webview_dir(dir_), std::nullopt);
    EXPECT_EQ(portable_webview_dir(std::nullopt), std::nullopt);
}

struct InstalledCase {
    const char* name;
    const char* xdg_config_home;
    const char* home;
    std::optional<fs::path> expected;
    friend void PrintTo(const InstalledCase& c, std::ostream* os) { *os << c.name; }
};

class DataFolderInstalled : public ::testing::TestWithParam<InstalledCase> {};

TEST_P(DataFolderInstalled, FollowsXdgRules) {
    EXPECT_EQ(installed_data_folder(GetParam().xdg_config_home, GetParam().home), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataFolderInstalled,
    ::testing::Values(
        InstalledCase{"XdgWins", "/xdg", "/home/u", fs::path("/xdg/com.vexmora.quillpad")},
        InstalledCase{"HomeDefault", nullptr, "/home/u", fs::path("/home/u/.config/com.vexmora.quillpad")},
        InstalledCase{"EmptyXdgIgnored", "", "/home/u", fs::path("/home/u/.config/com.vexmora.quillpad")},
        InstalledCase{"RelativeXdgIgnored", "rel", "/home/u", fs::path("/home/u/.config/com.vexmora.quillpad")},
        InstalledCase{"XdgWithoutHome", "/xdg", nullptr, fs::path("/xdg/com.vexmora.quillpad")},
        InstalledCase{"NeitherVariable", nullptr, nullptr, std::nullopt},
        InstalledCase{"EmptyHome", nullptr, "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolderExe, InstalledFolderIsCreatedUnderXdgConfigHome) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", dir_.c_str());
    EXPECT_EQ(resolve_data_folder(std::nullopt), dir_ / "com.vexmora.quillpad");
    EXPECT_TRUE(fs::is_directory(dir_ / "com.vexmora.quillpad"));
    EXPECT_EQ(fs::status(dir_ / "com.vexmora.quillpad").permissions(), fs::perms::owner_all);
}

TEST(DataFolderUnresolvable, StopsWithFatalMessage) {
    const ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    const ScopedEnv home("HOME", nullptr);
    try {
        resolve_data_folder(std::nullopt);
        ADD_FAILURE() << "resolved without HOME";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "failed to resolve config dir");
    }
}
