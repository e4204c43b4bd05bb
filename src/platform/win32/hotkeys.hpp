#pragma once
// Global shortcuts through RegisterHotKey on a hidden window of their own.
// Main thread only: Windows posts WM_HOTKEY to the thread that registered,
// whose message loop then calls the handler. A held shortcut fires once
// (MOD_NOREPEAT).
#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/win32/hidden_window.hpp"

namespace quillpad::platform::win32 {

struct WinShortcut {
    UINT modifiers = 0;    // MOD_CONTROL, MOD_ALT, MOD_SHIFT, MOD_WIN
    UINT virtual_key = 0;  // VK_*

    bool operator==(const WinShortcut&) const = default;
};

// "Ctrl+Alt+N" -> {MOD_CONTROL | MOD_ALT, 'N'}; throws ShortcutParseError
// with the Chinese reason the GTK side gives (an unknown key or modifier,
// no key after the modifiers, a key without any modifier). Key names are
// read without regard to case.
WinShortcut parse_shortcut(const std::string& shortcut);

class Hotkeys {
public:
    Hotkeys();
    ~Hotkeys();
    Hotkeys(const Hotkeys&) = delete;
    Hotkeys& operator=(const Hotkeys&) = delete;

    // Throws ShortcutParseError for an unreadable text and ShellError when
    // the combination cannot be registered (another program holds it); a
    // shortcut bound already is replaced.
    void bind(const std::string& shortcut, std::function<void()> on_press);
    void unbind_all();

    HWND window() const;  // nothing until the first bind

private:
    struct Binding {
        WinShortcut keys;
        std::function<void()> on_press;
    };

    std::optional<LRESULT> on_message(UINT message, WPARAM wparam, LPARAM lparam);

    std::unique_ptr<HiddenWindow> window_;
    std::map<int, Binding> bound_;  // by hotkey id
    int next_id_ = 1;
};

}  // namespace quillpad::platform::win32
