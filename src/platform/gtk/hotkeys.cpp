#include "platform/gtk/hotkeys.hpp"

#include <gtk/gtk.h>
#include <keybinder.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/shell.hpp"

namespace quillpad::platform::gtk {
namespace {

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Modifier names as users write them, in GTK's accelerator notation.
std::string gtk_modifier(const std::string& name) {
    const std::string key = lower(name);
    if (key == "ctrl" || key == "control" || key == "cmdorctrl" || key == "commandorcontrol")
        return "<Control>";
    if (key == "alt" || key == "option") return "<Alt>";
    if (key == "shift") return "<Shift>";
    if (key == "super" || key == "meta" || key == "win" || key == "cmd" || key == "command")
        return "<Super>";
    return {};
}

void on_keybinder_press(const char*, void* user_data) {
    (*static_cast<std::function<void()>*>(user_data))();
}

}  // namespace

std::string to_gtk_accelerator(const std::string& shortcut) {
    std::vector<std::string> parts;
    std::stringstream stream(shortcut);
    for (std::string part; std::getline(stream, part, '+');) parts.push_back(trim(part));
    if (parts.empty() || parts.back().empty())
        throw ShortcutParseError("无法解析快捷键 \"" + shortcut + "\": 缺少按键");

    std::string accelerator;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        const std::string modifier = gtk_modifier(parts[i]);
        if (modifier.empty())
            throw ShortcutParseError("无法解析快捷键 \"" + shortcut + "\": 未知修饰键 " + parts[i]);
        accelerator += modifier;
    }
    accelerator += parts.back();

    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(accelerator.c_str(), &key, &mods);
    if (key == 0) throw ShortcutParseError("无法解析快捷键 \"" + shortcut + "\": 未知按键 " + parts.back());
    return accelerator;
}

void Hotkeys::bind(const std::string& shortcut, std::function<void()> on_press) {
    const std::string accelerator = to_gtk_accelerator(shortcut);
    if (!initialised_) {
        keybinder_init();
        initialised_ = true;
    }
    if (bound_.contains(accelerator)) {
        keybinder_unbind_all(accelerator.c_str());
        bound_.erase(accelerator);
    }
    auto callback = std::make_unique<std::function<void()>>(std::move(on_press));
    if (!keybinder_bind(accelerator.c_str(), on_keybinder_press, callback.get()))
        throw ShellError("快捷键注册失败: " + shortcut);
    bound_[accelerator] = std::move(callback);
}

void Hotkeys::unbind_all() {
    for (const auto& [accelerator, callback] : bound_) keybinder_unbind_all(accelerator.c_str());
    bound_.clear();
}

}  // namespace quillpad::platform::gtk
