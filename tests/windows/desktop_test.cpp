// The Win32 tray, hotkeys and missing-runtime message under Wine with its X11
// driver on a private Xvfb (cmake/windows/wine_x11_run.sh): Wine's
// notification area then answers Shell_NotifyIconW as Explorer's does.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "temp_folder.hpp"
#include "platform/shell.hpp"
#include "platform/win32/hotkeys.hpp"
#include "platform/win32/missing_runtime.hpp"
#include "platform/win32/tray.hpp"
#include "shortcut_cases.hpp"

namespace quillpad::platform::win32 {
namespace {

using namespace std::chrono_literals;

// Runs this thread's message loop until `done` holds or `limit` passes.
bool pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

void pump_for(std::chrono::milliseconds time) {
    pump_until([] { return false; }, time);
}

// ---------------------------------------------------------------- hotkeys

TEST(WinShortcut, ReadsModifiersAndKeysAsTheGtkSideDoes) {
    struct Case {
        const char* text;
        UINT modifiers;
        UINT key;
    };
    const Case cases[] = {
        {"Ctrl+Alt+N", MOD_CONTROL | MOD_ALT, 'N'},
        {"  ctrl + alt + n  ", MOD_CONTROL | MOD_ALT, 'N'},
        {"Alt+N", MOD_ALT, 'N'},
        {"Ctrl+Shift+N", MOD_CONTROL | MOD_SHIFT, 'N'},
        {"shift + super + F5", MOD_SHIFT | MOD_WIN, VK_F5},
        {"CmdOrCtrl+Win+F24", MOD_CONTROL | MOD_WIN, VK_F24},
        {"Control+Option+7", MOD_CONTROL | MOD_ALT, '7'},
        {"Ctrl+Space", MOD_CONTROL, VK_SPACE},
        {"Alt+Page_Down", MOD_ALT, VK_NEXT},
        {"Alt+PageUp", MOD_ALT, VK_PRIOR},
        {"Ctrl+Return", MOD_CONTROL, VK_RETURN},
        {"Ctrl+comma", MOD_CONTROL, VK_OEM_COMMA},
        {"Ctrl+/", MOD_CONTROL, VK_OEM_2},
    };
    for (const auto& c : cases) {
        const WinShortcut parsed = parse_shortcut(c.text);
        EXPECT_EQ(parsed.modifiers, c.modifiers) << c.text;
        EXPECT_EQ(parsed.virtual_key, c.key) << c.text;
    }
}

TEST(WinShortcut, RefusesUnreadableTextWithTheGtkSidesReason) {
    quillpad::testing::expect_unreadable([](const std::string& text) { parse_shortcut(text); },
                                         {{"Ctrl+F25", "未知按键 F25"}, {"Ctrl+F0", "未知按键 F0"}, {"Ctrl+NN", "未知按键 NN"}});
}

// Another program's hold on a combination, played by a window of this test.
class ForeignHotkey {
public:
    ForeignHotkey(UINT modifiers, UINT key)
        : window_(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr)) {
        held_ = RegisterHotKey(window_, 7, modifiers, key);
    }
    ~ForeignHotkey() {
        if (held_) UnregisterHotKey(window_, 7);
        DestroyWindow(window_);
    }
    bool held() const { return held_; }

private:
    HWND window_;
    bool held_ = false;
};

TEST(WinHotkeys, ATakenCombinationIsRefusedWithTheClearMessage) {
    const ForeignHotkey other(MOD_CONTROL | MOD_ALT, 'N');
    ASSERT_TRUE(other.held());
    Hotkeys hotkeys;
    try {
        hotkeys.bind(" Ctrl+Alt+N ", [] {});
        FAIL() << "a taken combination was accepted";
    } catch (const ShortcutParseError&) {
        FAIL() << "a taken combination was called unreadable";
    } catch (const ShellError& e) {
        EXPECT_STREQ(e.what(), "快捷键 Ctrl+Alt+N 已被其他程序占用");
    }
    // A free one still binds beside the refusal.
    EXPECT_NO_THROW(hotkeys.bind("Ctrl+Alt+Shift+F9", [] {}));
}

TEST(WinHotkeys, HoldsItsCombinationUntilUnbound) {
    Hotkeys hotkeys;
    hotkeys.bind("Ctrl+Alt+Shift+F10", [] {});
    EXPECT_FALSE(ForeignHotkey(MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F10).held());
    // Binding it again replaces it rather than failing on itself.
    EXPECT_NO_THROW(hotkeys.bind("ctrl+shift+alt+f10", [] {}));
    hotkeys.unbind_all();
    EXPECT_TRUE(ForeignHotkey(MOD_CONTROL | MOD_ALT | MOD_SHIFT, VK_F10).held());
}

void press_keys(const std::vector<WORD>& keys) {
    std::vector<INPUT> inputs;
    for (const WORD key : keys) {
        INPUT down{};
        down.type = INPUT_KEYBOARD;
        down.ki.wVk = key;
        inputs.push_back(down);
    }
    for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
        INPUT up{};
        up.type = INPUT_KEYBOARD;
        up.ki.wVk = *key;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(up);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

TEST(WinHotkeys, APressOfTheCombinationCallsItsHandlerOnThisThread) {
    Hotkeys hotkeys;
    std::atomic<int> presses = 0;
    std::thread::id caller;
    hotkeys.bind("Ctrl+Alt+Shift+F11", [&] {
        caller = std::this_thread::get_id();
        ++presses;
    });
    hotkeys.bind("Ctrl+Alt+Shift+F12", [] { ADD_FAILURE() << "the other shortcut fired"; });
    press_keys({VK_CONTROL, VK_MENU, VK_SHIFT, VK_F11});
    ASSERT_TRUE(pump_until([&] { return presses > 0; }));
    pump_for(200ms);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(caller, std::this_thread::get_id());

    hotkeys.unbind_all();
    press_keys({VK_CONTROL, VK_MENU, VK_SHIFT, VK_F11});
    pump_for(300ms);
    EXPECT_EQ(presses, 1) << "an unbound shortcut still fired";
}

// ---------------------------------------------------------------- tray

// Asks the notification area about the tray's icon the way the shell keeps it.
bool icon_present(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = Tray::kIconId;
    data.uFlags = NIF_TIP;
    wcscpy_s(data.szTip, L"probe");
    return Shell_NotifyIconW(NIM_MODIFY, &data);
}

// Explorer loses every icon when it ends; this plays that for one.
void drop_icon(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = Tray::kIconId;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
}

// What a new Explorer tells every top-level window.
void broadcast_taskbar_created() {
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(HWND_BROADCAST, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0, SMTO_ABORTIFHUNG, 2000,
                        &ignored);
}

TrayIcon test_icon(std::vector<std::string>* chosen = nullptr, std::vector<TrayClick>* clicks = nullptr) {
    TrayIcon icon;
    icon.tooltip = "Tacklo Quillpad — 双击托盘新建便签";
    icon.menu = {{"new", "新建便签"}, {"", ""}, {"show", "显示全部便签"}, {"hide", "隐藏全部便签"},
                 {"list", "所有便签…"}, {"", ""}, {"settings", "设置…"}, {"", ""}, {"quit", "退出"}};
    if (chosen) icon.on_menu_item = [chosen](const std::string& id) { chosen->push_back(id); };
    if (clicks) icon.on_click = [clicks](TrayClick click) { clicks->push_back(click); };
    return icon;
}

TEST(WinTray, TheIconIsAddedAndAddedAgainWhenTheTaskbarComesBack) {
    Tray tray;
    ASSERT_TRUE(tray.build(test_icon()));
    EXPECT_TRUE(icon_present(tray.window()));

    drop_icon(tray.window());
    ASSERT_FALSE(icon_present(tray.window()));
    broadcast_taskbar_created();
    pump_for(200ms);
    EXPECT_TRUE(icon_present(tray.window())) << "not added again after TaskbarCreated";
}

TEST(WinTray, AHiddenIconStaysHiddenWhenTheTaskbarComesBack) {
    Tray tray;
    ASSERT_TRUE(tray.build(test_icon()));
    tray.set_visible(false);
    EXPECT_FALSE(icon_present(tray.window()));
    broadcast_taskbar_created();
    pump_for(200ms);
    EXPECT_FALSE(icon_present(tray.window()));
    tray.set_visible(true);
    EXPECT_TRUE(icon_present(tray.window()));
}

TEST(WinTray, ASecondBuildIsRefused) {
    Tray tray;
    ASSERT_TRUE(tray.build(test_icon()));
    EXPECT_THROW(tray.build(test_icon()), ShellError);
}

TEST(WinTray, TheIconGoesWithItsOwner) {
    HWND owner = nullptr;
    {
        Tray tray;
        ASSERT_TRUE(tray.build(test_icon()));
        owner = tray.window();
    }
    EXPECT_FALSE(IsWindow(owner));
    EXPECT_FALSE(icon_present(owner));
}

TEST(WinTray, MouseMessagesBecomeTheCoresClicks) {
    const std::pair<UINT, std::optional<TrayClick>> cases[] = {
        {WM_LBUTTONDOWN, TrayClick::Left}, {WM_LBUTTONDBLCLK, TrayClick::LeftDouble},
        {WM_RBUTTONDOWN, TrayClick::Other}, {WM_MBUTTONDOWN, TrayClick::Other},
        {WM_LBUTTONUP, std::nullopt},      {WM_MOUSEMOVE, std::nullopt},
        {WM_RBUTTONUP, std::nullopt},
    };
    for (const auto& [message, click] : cases) EXPECT_EQ(tray_click_of(message), click) << message;
}

struct MenuLine {
    std::wstring text;  // empty for a separator
    bool enabled;
};

std::vector<MenuLine> lines_of(HMENU menu) {
    std::vector<MenuLine> lines;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[128] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 127;
        GetMenuItemInfoW(menu, i, TRUE, &info);
        lines.push_back({(info.fType & MFT_SEPARATOR) ? L"" : text, !(info.fState & MFS_DISABLED)});
    }
    return lines;
}

// Waits on another thread for the popup menu, reads its lines, then picks
// the line `pick` lines down with the keyboard, as a user would.
std::future<std::vector<MenuLine>> pick_from_menu(int downs) {
    return std::async(std::launch::async, [downs] {
        HWND popup = nullptr;
        for (int i = 0; i < 250 && !(popup = FindWindowW(L"#32768", nullptr)); ++i) Sleep(20);
        if (!popup) return std::vector<MenuLine>{};
        Sleep(100);
        const auto lines = lines_of(reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0)));
        for (int i = 0; i < downs; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
        PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
        return lines;
    });
}

TEST(WinTray, ARightClickOpensTheMenuInOrderAndAChoiceReachesTheCore) {
    std::vector<std::string> chosen;
    std::vector<TrayClick> clicks;
    Tray tray;
    ASSERT_TRUE(tray.build(test_icon(&chosen, &clicks)));
    const UINT icon_message = WM_APP + 1;

    auto menu = pick_from_menu(3);  // new, show, hide: separators are skipped
    SendMessageW(tray.window(), icon_message, Tray::kIconId, WM_RBUTTONDOWN);
    SendMessageW(tray.window(), icon_message, Tray::kIconId, WM_RBUTTONUP);
    const auto lines = menu.get();
    const std::vector<std::wstring> expected = {L"新建便签", L"", L"显示全部便签", L"隐藏全部便签", L"所有便签…",
                                                L"", L"设置…", L"", L"退出"};
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].text, expected[i]) << i;
        if (!expected[i].empty()) EXPECT_TRUE(lines[i].enabled) << i;
    }
    EXPECT_EQ(chosen, std::vector<std::string>{"hide"});
    EXPECT_EQ(clicks, std::vector<TrayClick>{TrayClick::Other});

    SendMessageW(tray.window(), icon_message, Tray::kIconId, WM_LBUTTONDBLCLK);
    EXPECT_EQ(clicks.back(), TrayClick::LeftDouble);
}

// ---------------------------------------------------------------- missing runtime

std::wstring text_of(HWND box) {
    // A message box's text is its static control 0xFFFF.
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1023);
    return text;
}

TEST(WinMissingRuntime, TellsWhatIsMissingAndWhereToGetItLogsWhyAndAnswersOne) {
    const quillpad::testing::TempFolder data;
    auto answer = std::async(std::launch::async,
                             [&] { return report_missing_runtime(data.path(), "cannot load WebView2Loader.dll"); });
    HWND box = nullptr;
    for (int i = 0; i < 250 && !(box = FindWindowW(L"#32770", L"Tacklo Quillpad")); ++i) Sleep(20);
    ASSERT_NE(box, nullptr) << "no message box";
    const std::wstring text = text_of(box);
    EXPECT_NE(text.find(L"WebView2 运行时"), std::wstring::npos);
    EXPECT_NE(text.find(L"https://developer.microsoft.com/zh-cn/microsoft-edge/webview2/"), std::wstring::npos);
    EXPECT_NE(text.find(L"Evergreen"), std::wstring::npos);
    EXPECT_EQ(answer.wait_for(0s), std::future_status::timeout) << "answered before the box was closed";
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(answer.get(), 1);

    std::string log;
    for (const auto& file : std::filesystem::directory_iterator(data.path() / "logs")) {
        std::ifstream in(file.path(), std::ios::binary);
        log.append(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    EXPECT_NE(log.find("缺少 WebView2 运行时，程序不会启动: cannot load WebView2Loader.dll"), std::string::npos) << log;
    // Only the log: no database or settings are made on the way out.
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        EXPECT_EQ(entry.path().filename(), "logs");
}

}  // namespace
}  // namespace quillpad::platform::win32
