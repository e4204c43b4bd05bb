// The Windows single-instance guard with real processes under Wine: each
// test starts guard_probe.exe (the program's stand-in) as primary and
// secondaries, and reads what they did from their shared log file.
#include <gtest/gtest.h>
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "instance/win32/win_guard.hpp"
#include "platform/os/executable.hpp"
#include "platform/os/win32/wide.hpp"
#include "temp_folder.hpp"

namespace quillpad::instance::win32 {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using quillpad::testing::TempFolder;

fs::path probe_path() { return platform::executable_path()->parent_path() / L"guard_probe.exe"; }

class Process {
public:
    Process(const fs::path& exe, const fs::path& data, const fs::path& log, const std::wstring& extra = L"") {
        std::wstring command = L"\"" + exe.native() + L"\" \"" + data.native() + L"\" \"" + log.native() + L"\"";
        if (!extra.empty()) command += L" " + extra;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        EXPECT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                   &info_))
            << GetLastError();
        CloseHandle(info_.hThread);
    }
    ~Process() {
        if (running()) TerminateProcess(info_.hProcess, 9);
        WaitForSingleObject(info_.hProcess, 5000);
        CloseHandle(info_.hProcess);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    DWORD pid() const { return info_.dwProcessId; }
    bool running() const { return WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT; }
    // The exit code, or nothing when it still runs after `wait`.
    std::optional<DWORD> exit_code(std::chrono::milliseconds wait) const {
        if (WaitForSingleObject(info_.hProcess, static_cast<DWORD>(wait.count())) != WAIT_OBJECT_0) return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(info_.hProcess, &code);
        return code;
    }
    // Every thread stopped: the window procedure and the event loop with them.
    void suspend() const {
        HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
        THREADENTRY32 entry{};
        entry.dwSize = sizeof entry;
        for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
            if (entry.th32OwnerProcessID != pid()) continue;
            HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, entry.th32ThreadID);
            if (thread) SuspendThread(thread), CloseHandle(thread);
        }
        CloseHandle(snapshot);
    }

private:
    PROCESS_INFORMATION info_{};
};

std::vector<std::string> lines_of(const fs::path& log) {
    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::size_t count_starting(const fs::path& log, const std::string& prefix) {
    const auto lines = lines_of(log);
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

bool wait_for_lines(const fs::path& log, const std::string& prefix, std::size_t count, std::chrono::milliseconds wait) {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (count_starting(log, prefix) < count) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

class Guard : public ::testing::Test {
protected:
    fs::path data() const { return folder_ / L"数据 目录"; }
    fs::path log() const { return folder_ / L"guard.log"; }
    std::unique_ptr<Process> start_primary(const fs::path& exe = probe_path()) {
        auto primary = std::make_unique<Process>(exe, data(), log());
        EXPECT_TRUE(wait_for_lines(log(), "primary", count_starting(log(), "primary") + 1, 10s)) << dump();
        return primary;
    }
    std::string dump() const {
        std::string text;
        for (const auto& line : lines_of(log())) text += line + "\n";
        return text;
    }
    TempFolder folder_;
};

TEST_F(Guard, SecondStartHandsItsRequestOverAndEnds) {
    const auto primary = start_primary();
    const Process second(probe_path(), data(), log(), L"--new 便签");
    EXPECT_EQ(second.exit_code(10s), 0u) << dump();
    EXPECT_TRUE(wait_for_lines(log(), "request", 1, 5s)) << dump();
    EXPECT_EQ(count_starting(log(), "request --new 便签"), 1u) << dump();
    EXPECT_EQ(count_starting(log(), "handed-over"), 1u);
    EXPECT_TRUE(primary->running());
}

TEST_F(Guard, ALongCommandLineIsHandedOverWhole) {
    const auto primary = start_primary();
    const std::wstring long_argument(25000, L'字');  // about 75 KB of UTF-8
    const Process second(probe_path(), data(), log(), long_argument);
    EXPECT_EQ(second.exit_code(10s), 0u);
    EXPECT_TRUE(wait_for_lines(log(), "request", 1, 5s));
    EXPECT_EQ(count_starting(log(), "request " + platform::win32::narrow(long_argument)), 1u);
    EXPECT_TRUE(primary->running());
}

TEST_F(Guard, FiveStartsAtOnceAllHandOver) {
    const auto primary = start_primary();
    std::vector<std::unique_ptr<Process>> starts;
    for (int i = 0; i < 5; ++i) starts.push_back(std::make_unique<Process>(probe_path(), data(), log()));
    for (const auto& start : starts) EXPECT_EQ(start->exit_code(30s), 0u) << dump();
    EXPECT_TRUE(wait_for_lines(log(), "request", 5, 5s)) << dump();
    EXPECT_EQ(count_starting(log(), "handed-over"), 5u) << dump();
    EXPECT_EQ(count_starting(log(), "primary"), 1u) << dump();
    EXPECT_TRUE(primary->running());
}

TEST_F(Guard, AnotherDataFolderHasItsOwnInstance) {
    const auto primary = start_primary();
    const Process other(probe_path(), folder_ / L"另一个 目录", log());
    EXPECT_TRUE(wait_for_lines(log(), "primary", 2, 10s)) << dump();
    EXPECT_TRUE(other.running());
}

TEST_F(Guard, HungPrimaryOfThisExecutableIsReplaced) {
    const auto primary = start_primary();
    primary->suspend();
    const Process second(probe_path(), data(), log());
    EXPECT_EQ(primary->exit_code(30s), 1u) << "the hung primary is terminated with exit code 1\n" << dump();
    EXPECT_TRUE(wait_for_lines(log(), "primary", 2, 30s)) << dump();
    EXPECT_EQ(lines_of(log()).back(), "primary " + std::to_string(second.pid()));
    EXPECT_TRUE(second.running());
}

TEST_F(Guard, HungPrimaryOfAnotherExecutableIsLeftAlone) {
    const fs::path copy = folder_ / L"另一个 安装" / L"guard_probe.exe";
    fs::create_directories(copy.parent_path());
    fs::copy_file(probe_path(), copy);
    const auto primary = start_primary(copy);
    primary->suspend();
    const Process second(probe_path(), data(), log());
    EXPECT_EQ(second.exit_code(40s), 0u) << dump();
    EXPECT_EQ(count_starting(log(), "gave-up"), 1u) << dump();
    EXPECT_TRUE(primary->running());
}

TEST_F(Guard, RequestWithAnotherTagIsAnsweredAndIgnored) {
    const auto primary = start_primary();
    const auto names = guard_names(data());
    HWND window = FindWindowW(names.window_class.c_str(), names.window_title.c_str());
    ASSERT_NE(window, nullptr);
    char payload[] = "|x";
    COPYDATASTRUCT copy{7, sizeof payload, payload};
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, 5000,
                                  &answer),
              0);
    EXPECT_EQ(answer, TRUE);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(count_starting(log(), "request"), 0u) << dump();
}

TEST(GuardNames, OneSetPerDataFolderWhateverTheCase) {
    const auto a = guard_names(L"C:\\Users\\小明\\AppData\\Roaming\\com.vexmora.quillpad");
    EXPECT_EQ(a.mutex, guard_names(L"c:\\users\\小明\\appdata\\roaming\\COM.VEXMORA.QUILLPAD\\").mutex);
    EXPECT_NE(a.mutex, guard_names(L"D:\\便签\\data").mutex);
    EXPECT_TRUE(a.mutex.starts_with(L"com.vexmora.quillpad-") && a.mutex.ends_with(L"-sim"));
    for (const auto& name : {a.window_class, a.window_title, a.ack_event, a.gate})
        EXPECT_EQ(name.substr(0, name.size() - 4), a.mutex.substr(0, a.mutex.size() - 4));
}

TEST(GuardNames, ExecutablePathsCompareIgnoringAsciiCaseOnly) {
    EXPECT_TRUE(same_executable_path(L"C:\\Program Files\\Q\\quillpad.exe", L"c:\\program files\\q\\QUILLPAD.EXE"));
    EXPECT_FALSE(same_executable_path(L"C:\\Q\\quillpad.exe", L"C:\\Q2\\quillpad.exe"));
    EXPECT_FALSE(same_executable_path(L"C:\\Ä\\q.exe", L"C:\\ä\\q.exe"));
}

}  // namespace
}  // namespace quillpad::instance::win32
