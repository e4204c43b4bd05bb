#include "platform/win32/hotkeys.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "platform/shell.hpp"
#include "platform/shortcut_text.hpp"

namespace quillpad::platform::win32 {
namespace {

struct KeyName {
    std::string_view name;
    UINT key;
};

// Names beyond letters, digits and F1..F24, in the usual notations
// (including GTK's, so a text written for the Linux build reads here too).
constexpr std::array kNamedKeys{
    KeyName{"space", VK_SPACE},          KeyName{"enter", VK_RETURN},         KeyName{"return", VK_RETURN},
    KeyName{"tab", VK_TAB},              KeyName{"esc", VK_ESCAPE},           KeyName{"escape", VK_ESCAPE},
    KeyName{"backspace", VK_BACK},       KeyName{"delete", VK_DELETE},        KeyName{"del", VK_DELETE},
    KeyName{"insert", VK_INSERT},        KeyName{"ins", VK_INSERT},           KeyName{"home", VK_HOME},
    KeyName{"end", VK_END},              KeyName{"pageup", VK_PRIOR},         KeyName{"page_up", VK_PRIOR},
    KeyName{"prior", VK_PRIOR},          KeyName{"pagedown", VK_NEXT},        KeyName{"page_down", VK_NEXT},
    KeyName{"next", VK_NEXT},            KeyName{"up", VK_UP},                KeyName{"arrowup", VK_UP},
    KeyName{"down", VK_DOWN},            KeyName{"arrowdown", VK_DOWN},       KeyName{"left", VK_LEFT},
    KeyName{"arrowleft", VK_LEFT},       KeyName{"right", VK_RIGHT},          KeyName{"arrowright", VK_RIGHT},
    KeyName{"print", VK_SNAPSHOT},       KeyName{"printscreen", VK_SNAPSHOT}, KeyName{"pause", VK_PAUSE},
    KeyName{"comma", VK_OEM_COMMA},      KeyName{",", VK_OEM_COMMA},          KeyName{"period", VK_OEM_PERIOD},
    KeyName{".", VK_OEM_PERIOD},         KeyName{"minus", VK_OEM_MINUS},      KeyName{"-", VK_OEM_MINUS},
    KeyName{"equal", VK_OEM_PLUS},       KeyName{"=", VK_OEM_PLUS},           KeyName{"plus", VK_OEM_PLUS},
    KeyName{"semicolon", VK_OEM_1},      KeyName{";", VK_OEM_1},              KeyName{"slash", VK_OEM_2},
    KeyName{"/", VK_OEM_2},              KeyName{"backquote", VK_OEM_3},      KeyName{"grave", VK_OEM_3},
    KeyName{"`", VK_OEM_3},              KeyName{"bracketleft", VK_OEM_4},    KeyName{"[", VK_OEM_4},
    KeyName{"backslash", VK_OEM_5},      KeyName{"\\", VK_OEM_5},             KeyName{"bracketright", VK_OEM_6},
    KeyName{"]", VK_OEM_6},              KeyName{"quote", VK_OEM_7},          KeyName{"apostrophe", VK_OEM_7},
    KeyName{"'", VK_OEM_7},
};

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// "F1".."F24", 0 for anything else.
UINT function_key(const std::string& name) {
    if (name.size() < 2 || name.size() > 3 || name[0] != 'f') return 0;
    if (!std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) return 0;
    const int number = std::stoi(name.substr(1));
    return number >= 1 && number <= 24 && name[1] != '0' ? VK_F1 + number - 1 : 0;
}

UINT virtual_key_named(const std::string& written) {
    const std::string name = lower(written);
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(name[0])));  // VK_A.. and VK_0.. are the characters
    if (const UINT key = function_key(name)) return key;
    const auto found = std::ranges::find(kNamedKeys, name, &KeyName::name);
    return found == kNamedKeys.end() ? 0 : found->key;
}

UINT windows_modifier(ShortcutModifier modifier) {
    switch (modifier) {
        case ShortcutModifier::Control: return MOD_CONTROL;
        case ShortcutModifier::Alt: return MOD_ALT;
        case ShortcutModifier::Shift: return MOD_SHIFT;
        case ShortcutModifier::Super: return MOD_WIN;
    }
    return 0;
}

[[noreturn]] void refused(const std::string& shortcut, DWORD error) {
    const std::string combination = trim_shortcut(shortcut);
    if (error == ERROR_HOTKEY_ALREADY_REGISTERED) throw ShellError("快捷键 " + combination + " 已被其他程序占用");
    throw ShellError("快捷键 " + combination + " 无法注册（错误码 " + std::to_string(error) + "）");
}

}  // namespace

WinShortcut parse_shortcut(const std::string& shortcut) {
    const ShortcutText split = split_shortcut(shortcut);
    WinShortcut parsed;
    for (const ShortcutModifier modifier : split.modifiers) parsed.modifiers |= windows_modifier(modifier);
    parsed.virtual_key = virtual_key_named(split.key);
    if (parsed.virtual_key == 0) throw_unreadable(shortcut, "未知按键 " + split.key);
    return parsed;
}

Hotkeys::Hotkeys() = default;

Hotkeys::~Hotkeys() { unbind_all(); }

HWND Hotkeys::window() const { return window_ ? window_->get() : nullptr; }

void Hotkeys::bind(const std::string& shortcut, std::function<void()> on_press) {
    const WinShortcut keys = parse_shortcut(shortcut);
    if (!window_)
        window_ = std::make_unique<HiddenWindow>(L"QuillpadHotkeys", [this](UINT message, WPARAM wparam, LPARAM lparam) {
            return on_message(message, wparam, lparam);
        });
    const auto same = std::ranges::find_if(bound_, [&](const auto& entry) { return entry.second.keys == keys; });
    if (same != bound_.end()) {
        UnregisterHotKey(window_->get(), same->first);
        bound_.erase(same);
    }
    const int id = next_id_++;
    if (!RegisterHotKey(window_->get(), id, keys.modifiers | MOD_NOREPEAT, keys.virtual_key))
        refused(shortcut, GetLastError());
    bound_[id] = Binding{keys, std::move(on_press)};
}

void Hotkeys::unbind_all() {
    for (const auto& [id, binding] : bound_) UnregisterHotKey(window_->get(), id);
    bound_.clear();
}

std::optional<LRESULT> Hotkeys::on_message(UINT message, WPARAM wparam, LPARAM) {
    if (message != WM_HOTKEY) return std::nullopt;
    const auto found = bound_.find(static_cast<int>(wparam));
    if (found != bound_.end()) {
        auto on_press = found->second.on_press;  // the handler may rebind and so free this binding
        on_press();
    }
    return 0;
}

}  // namespace quillpad::platform::win32
