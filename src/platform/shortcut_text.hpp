#pragma once
// The shortcut notation both hotkey back ends read: modifier names and one
// key name joined by "+" ("Ctrl+Alt+N"), blanks around the parts allowed,
// names of modifiers in any case. Each back end looks the key name up in
// its own key table.
#include <string>
#include <vector>

namespace quillpad::platform {

enum class ShortcutModifier { Control, Alt, Shift, Super };

struct ShortcutText {
    std::vector<ShortcutModifier> modifiers;  // in the order written
    std::string key;                          // trimmed, as written
};

// Throws ShortcutParseError with a Chinese reason when the text has no key
// after its modifiers, no modifier at all, or an unknown modifier name.
ShortcutText split_shortcut(const std::string& shortcut);

// Throws ShortcutParseError("无法解析快捷键 \"<shortcut>\": <why>"), for the
// reasons only a back end can tell (an unknown key name, a key the keyboard lacks).
[[noreturn]] void throw_unreadable(const std::string& shortcut, const std::string& why);

// The text without blanks and tabs at either end.
std::string trim_shortcut(const std::string& shortcut);

}  // namespace quillpad::platform
