// The operating-system layer's Win32 side, under Wine.
#include <gtest/gtest.h>
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <fstream>
#include <vector>
#include <stdexcept>

#include "platform/os/bounded_file.hpp"
#include "platform/os/data_folder.hpp"
#include "platform/os/executable.hpp"
#include "platform/os/private_files.hpp"
#include "platform/os/system_names.hpp"
#include "platform/os/win32/run_entry.hpp"
#include "platform/os/win32/wide.hpp"
#include "temp_folder.hpp"

namespace quillpad::platform {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using win32::narrow;
using win32::path_from_utf8;
using win32::path_to_utf8;
using win32::widen;

// Through the extended path, so a file named NUL is a file.
void write_file(const fs::path& path, const std::string& bytes) {
    HANDLE file = CreateFileW(win32::extended_path(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    ASSERT_EQ(written, bytes.size());
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// --- UTF-8 and UTF-16 ------------------------------------------------------

TEST(Wide, ChineseAndSpacesRoundTrip) {
    const std::string utf8 = "便签 数据 \xF0\x9F\x97\x92 a";
    const std::wstring utf16 = widen(utf8);
    EXPECT_EQ(utf16, L"便签 数据 \U0001F5D2 a");
    EXPECT_EQ(narrow(utf16), utf8);
    EXPECT_EQ(path_from_utf8(utf8).native(), utf16);
    EXPECT_EQ(path_to_utf8(fs::path(utf16)), utf8);
}

TEST(Wide, InvalidUtf8IsRefused) {
    for (const std::string bad : {"\xFF", "a\xC3", "\xED\xA0\x80" /* a surrogate */}) {
        EXPECT_THROW(widen(bad), std::system_error) << ::testing::PrintToString(bad);
    }
}

TEST(Wide, ExtendedPathTakesNoDeviceNames) {
    EXPECT_EQ(win32::extended_path(fs::path(L"C:/a/b/../NUL")), L"\\\\?\\C:\\a\\NUL");
    EXPECT_EQ(win32::extended_path(fs::path(L"\\\\server\\share\\x")), L"\\\\?\\UNC\\server\\share\\x");
    EXPECT_EQ(win32::extended_path(fs::path(L"a/b")), L"a\\b");
}

// --- Data folder ------------------------------------------------------------

TEST(DataFolder, InstalledFolderIsInRoamingAppData) {
    const auto appdata = environment_variable("APPDATA");
    ASSERT_TRUE(appdata);
    const auto folder = installed_data_folder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, path_from_utf8(*appdata) / L"com.vexmora.quillpad");
}

TEST(DataFolder, PortableMarkerMustBeARegularFile) {
    TempFolder dir;
    EXPECT_FALSE(has_portable_marker(dir.path()));
    fs::create_directory(dir / L"quillpad.portable");
    EXPECT_FALSE(has_portable_marker(dir.path()));
    fs::remove(dir / L"quillpad.portable");
    write_file(dir / L"quillpad.portable", "");
    EXPECT_TRUE(has_portable_marker(dir.path()));
}

TEST(DataFolder, PortableFoldersAreMadeBesideTheExecutable) {
    TempFolder dir;
    EXPECT_EQ(resolve_data_folder(dir.path()), dir / L"data");
    EXPECT_TRUE(fs::is_directory(dir / L"data"));
    const auto webview = portable_webview_dir(dir.path());
    ASSERT_TRUE(webview);
    EXPECT_EQ(*webview, dir / L"data" / L"webview");
    EXPECT_TRUE(fs::is_directory(*webview));
    EXPECT_FALSE(portable_webview_dir(std::nullopt));
}

TEST(DataFolder, ExecutablePathIsThisProgram) {
    const auto exe = executable_path();
    ASSERT_TRUE(exe);
    EXPECT_EQ(exe->filename(), L"win_tests.exe");
    EXPECT_TRUE(fs::is_regular_file(*exe));
}

// --- Private files and atomic replace ---------------------------------------

// Nobody but the current user (and the system account, which Wine lists for
// every file it maps from Unix mode bits) may open it. A plain new file in
// the temporary folder also lets Everyone read, so this tells them apart.
std::vector<std::wstring> allowed_sids(const fs::path& path) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &dacl, nullptr, &descriptor),
              ERROR_SUCCESS);
    std::vector<std::wstring> sids;
    for (DWORD i = 0; dacl && i < dacl->AceCount; ++i) {
        ACCESS_ALLOWED_ACE* ace = nullptr;
        if (!GetAce(dacl, i, reinterpret_cast<void**>(&ace))) continue;
        if (ace->Header.AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
        LPWSTR text = nullptr;
        ConvertSidToStringSidW(&ace->SidStart, &text);
        sids.emplace_back(text ? text : L"?");
        LocalFree(text);
    }
    LocalFree(descriptor);
    return sids;
}

std::wstring current_user_sid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    char buffer[256] = {};
    DWORD size = sizeof buffer;
    GetTokenInformation(token, TokenUser, buffer, size, &size);
    CloseHandle(token);
    LPWSTR text = nullptr;
    ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text);
    std::wstring sid = text;
    LocalFree(text);
    return sid;
}

void expect_owner_only(const fs::path& path) {
    const auto sids = allowed_sids(path);
    EXPECT_NE(std::find(sids.begin(), sids.end(), current_user_sid()), sids.end()) << path_to_utf8(path);
    for (const auto& sid : sids) {
        EXPECT_TRUE(sid == current_user_sid() || sid == L"S-1-5-18") << path_to_utf8(path) << ": " << narrow(sid);
    }
}

TEST(PrivateFiles, APlainFileIsNotPrivate) {
    TempFolder dir;
    write_file(dir / L"普通", "x");
    const auto sids = allowed_sids(dir / L"普通");
    EXPECT_NE(std::find(sids.begin(), sids.end(), L"S-1-1-0"), sids.end()) << "Everyone can read a plain file";
}

TEST(PrivateFiles, FolderAndFileLetOnlyTheUserIn) {
    TempFolder dir;
    const fs::path folder = dir / L"数据 夹" / L"内层";
    make_private_folder(folder);
    expect_owner_only(folder);
    make_private_file(folder / L"笔记.db");
    EXPECT_TRUE(fs::is_regular_file(folder / L"笔记.db"));
    expect_owner_only(folder / L"笔记.db");
}

TEST(PrivateFiles, ReplaceWritesANewFileAndReplacesAnOldOne) {
    TempFolder dir;
    const fs::path target = dir / L"配置 文件.json";
    replace_file(target, "first");
    EXPECT_EQ(read_file(target), "first");
    expect_owner_only(target);
    replace_file(target, std::string(200000, 'x'));
    EXPECT_EQ(read_file(target), std::string(200000, 'x'));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PrivateFiles, FailedRenameKeepsTheOldFileAndLeavesNoTemporary) {
    TempFolder dir;
    const fs::path target = dir / L"配置.json";
    replace_file(target, "old");
    EXPECT_THROW(replace_file(target, "new",
                              [](const fs::path&, const fs::path&) { throw std::runtime_error("disk gone"); }),
                 std::runtime_error);
    EXPECT_EQ(read_file(target), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(PrivateFiles, RenameReplacesAnExistingTarget) {
    TempFolder dir;
    write_file(dir / L"甲", "a");
    write_file(dir / L"乙", "b");
    rename_file(dir / L"甲", dir / L"乙");
    EXPECT_FALSE(fs::exists(dir / L"甲"));
    EXPECT_EQ(read_file(dir / L"乙"), "a");
}

// --- Bounded reads ----------------------------------------------------------

TEST(BoundedRead, KindsAndSizes) {
    TempFolder dir;
    write_file(dir / L"记录 1.json", "hello");
    write_file(dir / L"NUL", "not a device");
    write_file(dir / L"big", std::string(70000, 'b'));
    fs::create_directory(dir / L"子 文件夹");
    struct Case {
        const wchar_t* name;
        uint64_t cap;
        BoundedReadResult result;
        std::string bytes;
    };
    const Case cases[] = {
        {L"记录 1.json", 5, BoundedReadResult::Read, "hello"},
        {L"记录 1.json", 4, BoundedReadResult::TooLarge, ""},
        {L"NUL", 100, BoundedReadResult::Read, "not a device"},
        {L"big", 70000, BoundedReadResult::Read, std::string(70000, 'b')},
        {L"big", 69999, BoundedReadResult::TooLarge, ""},
        {L"子 文件夹", 100, BoundedReadResult::NotRegular, ""},
        {L"missing", 100, BoundedReadResult::Failed, ""},
    };
    for (const auto& c : cases) {
        for (const auto links : {SymbolicLinks::Follow, SymbolicLinks::Refuse}) {
            const auto read = read_bounded_file(dir / c.name, c.cap, links);
            EXPECT_EQ(read.result, c.result) << path_to_utf8(c.name);
            EXPECT_EQ(read.bytes, c.bytes) << path_to_utf8(c.name) << " " << read.error.message();
        }
    }
    EXPECT_EQ(read_bounded_file(dir / L"missing", 100).error.value(), ERROR_FILE_NOT_FOUND);
    EXPECT_NE(read_bounded_file(fs::path(L"\\\\.\\NUL"), 100).result, BoundedReadResult::Read);
}

TEST(BoundedRead, ALinkIsRefusedWhenAsked) {
    TempFolder dir;
    write_file(dir / L"目标", "inside");
    // Wine 8 answers success without making the link.
    if (!CreateSymbolicLinkW((dir / L"链接").c_str(), (dir / L"目标").c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
        GetFileAttributesW((dir / L"链接").c_str()) == INVALID_FILE_ATTRIBUTES) {
        GTEST_SKIP() << "this system makes no symbolic links (Wine does not)";
    }
    const auto refused = read_bounded_file(dir / L"链接", 100, SymbolicLinks::Refuse);
    EXPECT_EQ(refused.result, BoundedReadResult::NotRegular) << refused.error.message();
    const auto followed = read_bounded_file(dir / L"链接", 100, SymbolicLinks::Follow);
    EXPECT_EQ(followed.result, BoundedReadResult::Read) << followed.error.message();
    EXPECT_EQ(followed.bytes, "inside");
}

// --- Names ------------------------------------------------------------------

TEST(SystemNames, EnvironmentIsReadAsUtf16) {
    ASSERT_TRUE(SetEnvironmentVariableW(L"QUILLPAD_TEST_名", L"办公室 电脑"));
    EXPECT_EQ(environment_variable("QUILLPAD_TEST_名"), "办公室 电脑");
    ASSERT_TRUE(SetEnvironmentVariableW(L"QUILLPAD_TEST_名", L""));
    EXPECT_EQ(environment_variable("QUILLPAD_TEST_名"), "");
    SetEnvironmentVariableW(L"QUILLPAD_TEST_名", nullptr);
    EXPECT_EQ(environment_variable("QUILLPAD_TEST_名"), std::nullopt);
}

TEST(SystemNames, ComputerNameIsThere) {
    const auto name = host_name();
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->empty());
}

// --- Start at logon ---------------------------------------------------------

TEST(RunEntry, WrittenQueriedAndRemoved) {
    const fs::path exe = fs::path(L"C:\\程序 文件\\Quillpad\\quillpad.exe");
    win32::set_run_entry(false, exe);
    EXPECT_FALSE(win32::run_entry_names(exe));
    win32::set_run_entry(true, exe);
    EXPECT_TRUE(win32::run_entry_names(exe));
    EXPECT_TRUE(win32::run_entry_names(fs::path(L"c:\\程序 文件\\quillpad\\QUILLPAD.EXE")));
    EXPECT_FALSE(win32::run_entry_names(fs::path(L"C:\\其他\\quillpad.exe")));
    win32::set_run_entry(false, exe);
    EXPECT_FALSE(win32::run_entry_names(exe));
    win32::set_run_entry(false, exe);  // removing a missing entry succeeds
}

}  // namespace
}  // namespace quillpad::platform
