// The Win32 shell with the WebView2 test double beside the test program:
// real windows under Wine, a scripted page, and the double's log of what the
// shell asked of the browser.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/os/win32/wide.hpp"
#include "platform/page_policy.hpp"
#include "platform/win32/crash_budget.hpp"
#include "platform/win32/win32_shell.hpp"
#include "temp_folder.hpp"

namespace quillpad::platform::win32 {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class Win32ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_ = folder_.path() / L"calls.jsonl";
        script_ = folder_.path() / L"page.json";
        SetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_LOG", log_.c_str());
        SetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_SCRIPT", script_.c_str());
        SetEnvironmentVariableW(L"QUILLPAD_FAKE_WEBVIEW2_MISSING", nullptr);
        write_script(json{{"pages", json::array()}});
    }

    void write_script(const json& script) { std::ofstream(script_) << script.dump(); }

    // Runs `body` on a thread of its own while the shell's loop runs on this
    // one, then ends the loop; the loop's exit code.
    int drive(Win32Shell& shell, std::function<void()> body) {
        std::thread driver;
        const int code = shell.run([&] {
            driver = std::thread([&] {
                body();
                shell.exit_loop(0);
            });
        });
        driver.join();
        return code;
    }

    std::vector<json> log_lines() const {
        std::vector<json> lines;
        std::ifstream file(log_);
        for (std::string line; std::getline(file, line);) {
            auto parsed = json::parse(line, nullptr, false);
            if (!parsed.is_discarded()) lines.push_back(std::move(parsed));
        }
        return lines;
    }

    // Waits up to 10 s for `done`.
    static bool wait_until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }

    // The first log line that `matches`, waiting up to 10 s for it.
    json wait_for_line(const std::function<bool(const json&)>& matches) const {
        json found;
        wait_until([&] {
            for (const json& line : log_lines())
                if (matches(line)) return !(found = line).is_null();
            return false;
        });
        return found;
    }

    // Waits until `count` pages have finished loading.
    bool wait_for_loaded_pages(long count) const {
        return wait_until([&] {
            const auto lines = log_lines();
            return std::count_if(lines.begin(), lines.end(),
                                 [](const json& l) { return has(l, "event", "NavigationCompleted"); }) == count;
        });
    }

    static bool has(const json& line, const char* key, const json& value) {
        return line.contains(key) && line[key] == value;
    }

    static WindowOptions note_options(const std::string& label) {
        WindowOptions o;
        o.label = label;
        o.url = "index.html#note/" + label;
        o.title = "便签 " + label;
        o.width = 300;
        o.height = 340;
        o.x = 120;
        o.y = 140;
        o.min_width = 220;
        o.min_height = 180;
        o.decorations = false;
        o.transparent = true;
        o.shadow = false;
        o.skip_taskbar = true;
        o.always_on_top = true;
        o.visible = true;
        return o;
    }

    static HWND window_titled(const std::string& title) {
        return FindWindowW(L"QuillpadWindow", widen(title).c_str());
    }

    testing::TempFolder folder_;
    std::filesystem::path log_;
    std::filesystem::path script_;
};

RECT rect_at_origin(const RECT& r) { return {0, 0, r.right - r.left, r.bottom - r.top}; }

// Records what the core would see, from the main thread.
struct SeenEvents {
    std::mutex mutex;
    std::vector<WindowEvent> events;

    WindowEventHandler handler() {
        return [this](const WindowEvent& e) {
            std::lock_guard lock(mutex);
            events.push_back(e);
            return e.kind == WindowEventKind::CloseRequested;
        };
    }
    int count(WindowEventKind kind) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count_if(events.begin(), events.end(),
                                              [kind](const WindowEvent& e) { return e.kind == kind; }));
    }
    void clear() {
        std::lock_guard lock(mutex);
        events.clear();
    }
};

TEST_F(Win32ShellTest, ANoteWindowIsFramelessAtItsLogicalRectangle) {
    Win32Shell shell;
    LONG_PTR style = 0, extended = 0;
    RECT rect{}, client{};
    double scale = 0;
    PhysicalSize size;
    drive(shell, [&] {
        shell.create_window(note_options("note-a"));
        HWND hwnd = window_titled("便签 note-a");
        ASSERT_NE(hwnd, nullptr);
        style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        extended = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        GetWindowRect(hwnd, &rect);
        GetClientRect(hwnd, &client);
        scale = shell.scale_factor("note-a");
        size = shell.outer_size("note-a");
        wait_for_line([](const json& l) { return has(l, "call", "Navigate"); });
    });
    EXPECT_TRUE(style & WS_POPUP);
    EXPECT_FALSE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_THICKFRAME) << "the system sizes only a window with a sizing frame";
    const RECT whole = rect_at_origin(rect);
    EXPECT_TRUE(EqualRect(&client, &whole)) << "the frame takes no room";
    EXPECT_TRUE(extended & WS_EX_TOOLWINDOW) << "no taskbar entry";
    EXPECT_TRUE(extended & WS_EX_TOPMOST);
    EXPECT_EQ(scale, 1.0);
    EXPECT_EQ(rect.left, 120);
    EXPECT_EQ(rect.top, 140);
    EXPECT_EQ(rect.right - rect.left, 300);
    EXPECT_EQ(rect.bottom - rect.top, 340);
    EXPECT_EQ(size.width, 300u);
    EXPECT_EQ(size.height, 340u);

    const auto lines = log_lines();
    const auto called = [&](const char* call, const json& value, const char* key = "value") {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const json& l) { return has(l, "call", call) && has(l, key, value); });
    };
    EXPECT_TRUE(called("put_DefaultBackgroundColor", json::array({0, 0, 0, 0}), "argb")) << "a see-through page";
    EXPECT_TRUE(called("put_AreDevToolsEnabled", false));
    EXPECT_TRUE(called("put_AreDefaultContextMenusEnabled", false));
    EXPECT_TRUE(called("Navigate", "https://quillpad.assets/index.html#note/note-a", "uri"));
    EXPECT_TRUE(called("AddWebResourceRequestedFilter", "https://quillpad.assets/*", "uri"));
}

TEST_F(Win32ShellTest, TheSettingsWindowKeepsItsFrameAroundItsInnerSize) {
    Win32Shell shell;
    WindowOptions o;
    o.label = "settings";
    o.url = "index.html#settings";
    o.title = "Tacklo 设置";
    o.width = 720;
    o.height = 540;
    o.min_width = 640;
    o.min_height = 480;
    o.centered = true;
    LONG_PTR style = 0, extended = 0;
    RECT client{}, outer{};
    std::optional<MonitorInfo> primary;
    drive(shell, [&] {
        shell.create_window(o);
        HWND hwnd = window_titled("Tacklo 设置");
        ASSERT_NE(hwnd, nullptr);
        style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        extended = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        GetClientRect(hwnd, &client);
        GetWindowRect(hwnd, &outer);
        primary = shell.primary_monitor();
    });
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_FALSE(extended & (WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED));
    EXPECT_EQ(client.right, 720);
    EXPECT_EQ(client.bottom, 540);
    ASSERT_TRUE(primary && primary->work_area);
    const WorkArea& area = *primary->work_area;
    EXPECT_NEAR((outer.left + outer.right) / 2, area.x + static_cast<int>(area.width) / 2, 1);
    EXPECT_NEAR((outer.top + outer.bottom) / 2, area.y + static_cast<int>(area.height) / 2, 1);
}

TEST_F(Win32ShellTest, StoringAsksEveryPageAndWaitsForItsCalls) {
    const json store = {{"command", "save_note_content_cmd"}, {"args", {{"id", "s1"}, {"content", "x"}}}};
    write_script({{"pages", {{{"match", "#note/note-s1"},
                              {"steps", {{{"call", {{"channel", "quillpad"}, {"id", 1}, {"body", store}}}}}}}}}});
    Win32Shell shell;
    std::atomic<bool> call_started{false}, answered{false}, stored{false}, answered_before_done{false};
    shell.set_command_handler([&](const std::string&, const nlohmann::json&) {
        call_started = true;
        std::this_thread::sleep_for(500ms);  // a slow store
        answered = true;
        return CommandReply::success(nullptr);
    });
    std::vector<std::string> scripts;
    drive(shell, [&] {
        shell.create_window(note_options("note-s1"));
        shell.create_window(note_options("note-s2"));
        wait_for_loaded_pages(2);
        wait_until([&] { return call_started.load(); });
        shell.store_pages(5000ms, [&] {
            answered_before_done = answered.load();
            stored = true;
        });
        wait_until([&] { return stored.load(); });
        for (const json& l : log_lines())
            if (has(l, "call", "ExecuteScript")) scripts.push_back(l["script"]);
    });
    EXPECT_TRUE(stored);
    EXPECT_TRUE(answered_before_done) << "done before the page's call was answered";
    EXPECT_EQ(scripts, std::vector<std::string>(2, "window.dispatchEvent(new Event('pagehide'));"));
}

TEST_F(Win32ShellTest, TheProgramsOwnMovesAreNotTheUsers) {
    Win32Shell shell;
    SeenEvents seen;
    shell.set_window_event_handler(seen.handler());
    int own_moves = -1, own_resizes = -1, user_moves = -1;
    RECT strip{};
    LONG_PTR strip_style = 0;
    drive(shell, [&] {
        shell.create_window(note_options("note-b"));
        HWND hwnd = window_titled("便签 note-b");
        seen.clear();
        shell.set_size("note-b", 8, 240);  // a docked strip, below the user's minimum
        shell.set_position("note-b", 0, 300);
        shell.set_resizable("note-b", false);
        GetWindowRect(hwnd, &strip);
        strip_style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        own_moves = seen.count(WindowEventKind::Moved);
        own_resizes = seen.count(WindowEventKind::Resized);
        // As a drag by the user moves it: no request of the program.
        SetWindowPos(hwnd, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        shell.has_window("note-b");  // the move's messages are handled by now
        user_moves = seen.count(WindowEventKind::Moved);
    });
    EXPECT_EQ(own_moves, 0);
    EXPECT_EQ(own_resizes, 0);
    EXPECT_EQ(user_moves, 1);
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.top, 300);
    EXPECT_EQ(strip.right - strip.left, 8) << "the strip is not held to the user's minimum";
    EXPECT_EQ(strip.bottom - strip.top, 240);
    EXPECT_FALSE(strip_style & WS_THICKFRAME) << "a strip is not sized by the user";
}

TEST_F(Win32ShellTest, AFramelessNoteIsSizedByItsEdgesUntilItIsAStrip) {
    Win32Shell shell;
    struct Hits {
        LRESULT left, corner, middle;
    } resizable{}, strip{};
    json bounds_resizable, bounds_strip;
    const auto bounds_now = [&] {
        json last;
        for (const json& l : log_lines())
            if (has(l, "call", "put_Bounds")) last = l["bounds"];
        return last;
    };
    drive(shell, [&] {
        shell.create_window(note_options("note-h"));  // at (120, 140), 300 x 340
        HWND hwnd = window_titled("便签 note-h");
        wait_for_line([](const json& l) { return has(l, "call", "Navigate"); });
        const auto hit = [&](int x, int y) { return SendMessageW(hwnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
        resizable = {hit(120, 300), hit(419, 479), hit(270, 300)};
        bounds_resizable = bounds_now();
        shell.set_resizable("note-h", false);
        strip = {hit(120, 300), hit(419, 479), hit(270, 300)};
        bounds_strip = bounds_now();
    });
    EXPECT_EQ(resizable.left, HTLEFT);
    EXPECT_EQ(resizable.corner, HTBOTTOMRIGHT);
    EXPECT_EQ(resizable.middle, HTCLIENT);
    EXPECT_EQ(bounds_resizable, json::array({2, 2, 298, 338})) << "a margin to size the window by";
    EXPECT_EQ(strip.left, HTCLIENT);
    EXPECT_EQ(strip.corner, HTCLIENT);
    EXPECT_EQ(bounds_strip, json::array({0, 0, 300, 340}));
}

TEST_F(Win32ShellTest, OnlyThePageSetIsServedAndNoPageLeavesIt) {
    write_script({{"pages",
                   {{{"match", "#note/"},
                     {"fetch", {"/missing.js"}},
                     {"steps", {{{"navigate", "https://example.com/"}}, {{"new_window", "https://example.com/"}}}}}}}});
    Win32Shell shell;
    json document, missing, away, opened;
    drive(shell, [&] {
        shell.create_window(note_options("note-c"));
        document = wait_for_line([](const json& l) {
            return has(l, "event", "WebResourceRequested") && has(l, "context", "document");
        });
        missing = wait_for_line([](const json& l) {
            return has(l, "event", "WebResourceRequested") && has(l, "uri", "https://quillpad.assets/missing.js");
        });
        away = wait_for_line([](const json& l) {
            return has(l, "event", "NavigationStarting") && has(l, "uri", "https://example.com/");
        });
        opened = wait_for_line([](const json& l) { return has(l, "event", "NewWindowRequested"); });
    });
    ASSERT_TRUE(document.is_object());
    EXPECT_EQ(document["status"], 200);
    EXPECT_EQ(document["headers"]["content-security-policy"], content_security_policy("https://quillpad.assets"));
    ASSERT_TRUE(missing.is_object());
    EXPECT_EQ(missing["status"], 404);
    EXPECT_FALSE(missing.contains("network")) << "answered here, never from the network";
    ASSERT_TRUE(away.is_object());
    EXPECT_EQ(away["cancelled"], true);
    ASSERT_TRUE(opened.is_object());
    EXPECT_EQ(opened["handled"], true);
}

// The scripted page crashes every time it loads: it comes back a few times,
// then stays down instead of spinning.
TEST_F(Win32ShellTest, PagesComeBackWhenTheirProcessOrTheBrowserEnds) {
    for (const char* which : {"render", "browser"}) {
        SCOPED_TRACE(which);
        std::filesystem::remove(log_);
        write_script({{"pages", {{{"match", "#note/"}, {"steps", {{{"process_failed", which}}}}}}}});
        Win32Shell shell;
        int environments = 0, loads = 0, crashes = 0;
        drive(shell, [&] {
            shell.create_window(note_options(std::string("note-") + which));
            wait_until([&] {
                loads = environments = crashes = 0;
                for (const json& l : log_lines()) {
                    environments += has(l, "call", "CreateCoreWebView2EnvironmentWithOptions");
                    loads += has(l, "call", "Navigate");
                    crashes += has(l, "event", "ProcessFailed");
                }
                return crashes > CrashBudget::kPerMinute;
            });
            std::this_thread::sleep_for(300ms);  // nothing more comes
            for (const json& l : log_lines()) loads -= has(l, "call", "Navigate");
        });
        EXPECT_EQ(loads, 0) << "loaded again after it stayed down";
        EXPECT_EQ(crashes, 1 + CrashBudget::kPerMinute);
        EXPECT_EQ(environments, std::string(which) == "browser" ? 1 + CrashBudget::kPerMinute : 1);
    }
}

TEST_F(Win32ShellTest, APagesCallsReachTheCoreAndTheirAnswersComeBack) {
    const json call = {{"command", "get_note_cmd"}, {"args", {{"id", "n1"}}}};
    write_script({{"pages",
                   {{{"match", "#note/"},
                     {"steps",
                      {{{"call", {{"channel", "quillpad"}, {"id", 1}, {"body", call}}}},
                       {{"wait", {{"kind", "reply"}, {"id", 1}}}},
                       {{"call", {{"channel", "quillpad"}, {"id", 2}, {"body", call}}}, {"source", "https://example.com/"}},
                       {{"call", {{"channel", "quillpadWindow"}, {"id", 3}, {"body", {{"op", "isComposited"}}}}}},
                       {{"call", {{"channel", "quillpadWindow"}, {"id", 4}, {"body", {{"op", "fly"}}}}}}}}}}}});
    Win32Shell shell;
    std::atomic<int> calls{0};
    shell.set_command_handler([&](const std::string& name, const nlohmann::json& args) {
        ++calls;
        return name == "get_note_cmd" && args.value("id", "") == "n1"
                   ? CommandReply::success({{"id", "n1"}, {"content", "便签"}})
                   : CommandReply::failure("便签不存在");
    });
    std::vector<json> replies;
    drive(shell, [&] {
        shell.create_window(note_options("note-d"));
        for (int id = 1; id <= 4; ++id)
            replies.push_back(wait_for_line([id](const json& l) {
                return has(l, "call", "PostWebMessageAsJson") && l["message"].value("id", 0) == id;
            }));
    });
    ASSERT_EQ(replies.size(), 4u);
    EXPECT_EQ(replies[0]["message"], json::parse(R"({"kind":"reply","id":1,"ok":true,"value":"{\"id\":\"n1\",\"content\":\"便签\"}"})"));
    EXPECT_EQ(replies[1]["message"], json::parse(R"({"kind":"reply","id":2,"ok":false,"error":"来源页面不受信任"})"));
    EXPECT_EQ(replies[2]["message"]["ok"], true);
    EXPECT_TRUE(replies[2]["message"]["value"] == "true" || replies[2]["message"]["value"] == "false");
    EXPECT_EQ(replies[3]["message"], json::parse(R"({"kind":"reply","id":4,"ok":false,"error":"未知的窗口操作: fly"})"));
    EXPECT_EQ(calls, 1) << "a foreign page's call never reaches the core";
}

TEST_F(Win32ShellTest, EventsGoToAllPagesOrToOne) {
    Win32Shell shell;
    std::map<std::string, std::vector<json>> received;  // by page address
    drive(shell, [&] {
        shell.create_window(note_options("note-e"));
        shell.create_window(note_options("note-f"));
        wait_for_loaded_pages(2);
        shell.emit_all("note://changed", "n1");
        shell.emit_to("note-f", "remind://fired", {{"id", "n1"}, {"missed", false}});
        wait_for_line([](const json& l) { return l.contains("message") && l["message"].value("name", "") == "remind://fired"; });
        std::map<int, std::string> page_of_view;
        for (const json& l : log_lines()) {
            if (has(l, "call", "Navigate")) page_of_view[l["view"].get<int>()] = l["uri"].get<std::string>();
            if (has(l, "call", "PostWebMessageAsJson")) received[page_of_view[l["view"].get<int>()]].push_back(l["message"]);
        }
    });
    const json changed = json::parse(R"({"kind":"event","name":"note://changed","payload":"\"n1\""})");
    const json fired = json::parse(R"({"kind":"event","name":"remind://fired","payload":"{\"id\":\"n1\",\"missed\":false}"})");
    EXPECT_EQ(received["https://quillpad.assets/index.html#note/note-e"], std::vector<json>{changed});
    EXPECT_EQ(received["https://quillpad.assets/index.html#note/note-f"], (std::vector<json>{changed, fired}));
}

TEST_F(Win32ShellTest, ClosingAsksTheCoreAndTheLastWindowEndsTheLoop) {
    Win32Shell shell;
    SeenEvents seen;
    shell.set_window_event_handler(seen.handler());
    bool kept = false;
    std::thread driver;
    const int code = shell.run([&] {
        driver = std::thread([&] {
            shell.create_window(note_options("note-g"));
            HWND hwnd = window_titled("便签 note-g");
            SendMessageW(hwnd, WM_CLOSE, 0, 0);  // the core cancels it (see SeenEvents)
            kept = shell.has_window("note-g");
            shell.destroy("note-g");
        });
    });
    driver.join();
    EXPECT_TRUE(kept);
    EXPECT_EQ(seen.count(WindowEventKind::CloseRequested), 1);
    EXPECT_EQ(seen.count(WindowEventKind::Destroyed), 1);
    EXPECT_EQ(code, 0);
}

TEST_F(Win32ShellTest, TheEndOfTheSessionEndsTheProgramAsItsQuitDoes) {
    Win32Shell shell;
    std::atomic<bool> ended{false};
    shell.on_session_end([&] {
        ended = true;
        shell.exit_loop(0);  // as quitting does, after the pages have stored
    });
    LRESULT may_end = 0;
    std::thread driver;
    const int code = shell.run([&] {
        driver = std::thread([&] {
            // As Windows does: to every top-level window (earlier tests' shells too).
            may_end = TRUE;
            for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"QuillpadShellMessages", nullptr));)
                may_end &= SendMessageW(w, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF);
            for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"QuillpadShellMessages", nullptr));)
                SendNotifyMessageW(w, WM_ENDSESSION, TRUE, ENDSESSION_LOGOFF);  // the loop may end meanwhile
        });
    });
    driver.join();
    EXPECT_EQ(may_end, TRUE);
    EXPECT_TRUE(ended);
    EXPECT_EQ(code, 0);
}

// Run by ctest in a Wine prefix of its own whose desktop has 144 DPI
// (win32_shell_at_150_percent): the core's logical pixels become physical
// ones at 1.5, both ways.
using Win32ShellScaled = Win32ShellTest;

TEST_F(Win32ShellScaled, LogicalPixelsAreScaledByTheMonitorsFactor) {
    if (GetDpiForSystem() != 144) GTEST_SKIP() << "needs a desktop at 144 DPI";
    Win32Shell shell;
    RECT created{}, strip{};
    double scale = 0;
    std::optional<MonitorInfo> monitor;
    json bounds;
    drive(shell, [&] {
        shell.create_window(note_options("note-k"));  // logical (120, 140) 300 x 340
        HWND hwnd = window_titled("便签 note-k");
        GetWindowRect(hwnd, &created);
        scale = shell.scale_factor("note-k");
        monitor = shell.current_monitor("note-k");
        wait_for_line([](const json& l) { return has(l, "call", "Navigate"); });
        for (const json& l : log_lines())
            if (has(l, "call", "put_Bounds")) bounds = l["bounds"];
        shell.set_size("note-k", 8, 240);
        shell.set_position("note-k", 0, 300);
        GetWindowRect(hwnd, &strip);
    });
    EXPECT_EQ(scale, 1.5);
    ASSERT_TRUE(monitor);
    EXPECT_EQ(monitor->scale, 1.5);
    const RECT expected_created{180, 210, 180 + 450, 210 + 510};
    EXPECT_TRUE(EqualRect(&created, &expected_created));
    EXPECT_EQ(bounds, json::array({3, 3, 447, 507})) << "the sizing margin is scaled too";
    const RECT expected_strip{0, 450, 12, 450 + 360};
    EXPECT_TRUE(EqualRect(&strip, &expected_strip));
}

}  // namespace
}  // namespace quillpad::platform::win32
