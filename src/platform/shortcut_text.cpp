#include "platform/shortcut_text.hpp"

#include <algorithm>
#include <cctype>
#include <optional>
#include <sstream>

#include "platform/shell.hpp"

namespace quillpad::platform {
namespace {

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Modifier names as users write them, from the usual notations.
std::optional<ShortcutModifier> modifier_named(const std::string& name) {
    const std::string key = lower(name);
    if (key == "ctrl" || key == "control" || key == "cmdorctrl" || key == "commandorcontrol")
        return ShortcutModifier::Control;
    if (key == "alt" || key == "option") return ShortcutModifier::Alt;
    if (key == "shift") return ShortcutModifier::Shift;
    if (key == "super" || key == "meta" || key == "win" || key == "cmd" || key == "command")
        return ShortcutModifier::Super;
    return std::nullopt;
}

}  // namespace

void throw_unreadable(const std::string& shortcut, const std::string& why) {
    throw ShortcutParseError("无法解析快捷键 \"" + shortcut + "\": " + why);
}

std::string trim_shortcut(const std::string& shortcut) {
    const auto first = shortcut.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return shortcut.substr(first, shortcut.find_last_not_of(" \t") - first + 1);
}

ShortcutText split_shortcut(const std::string& shortcut) {
    const std::string text = trim_shortcut(shortcut);
    if (text.empty() || text.back() == '+') throw_unreadable(shortcut, "不完整：缺少按键");
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, '+');) parts.push_back(trim_shortcut(part));
    if (modifier_named(parts.back())) throw_unreadable(shortcut, "不完整：缺少按键");
    if (parts.size() == 1) throw_unreadable(shortcut, "缺少修饰键（Ctrl、Alt、Shift 或 Super）");

    ShortcutText split;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const auto modifier = modifier_named(parts[i]);
        if (!modifier) throw_unreadable(shortcut, "未知修饰键 " + parts[i]);
        split.modifiers.push_back(*modifier);
    }
    split.key = parts.back();
    return split;
}

}  // namespace quillpad::platform
