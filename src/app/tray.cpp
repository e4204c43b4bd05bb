/*
 * Builds the tray icon from one table, kMenu, which supplies both the lines shown and the action
 * behind each. The shell reports a menu choice by id; run_menu_item finds that id in the table and
 * calls the matching member of TrayActions. Clicks bypass the table.
 */
#include "app/tray.hpp"

#include <memory>
#include <stdexcept>
#include <string>

#include "logging/best_effort.hpp"
#include "logging/logging.hpp"

namespace quillpad::app {
namespace {

// One menu line, top to bottom; a separator has an empty id and no action.
struct TrayEntry {
    const char* id;
    const char* label;
    // A pointer to member lets the table stay constexpr while the actual functions arrive later in
    // a TrayActions.
    std::function<void()> TrayActions::*action;
};

constexpr TrayEntry kMenu[] = {
    {"new", "新建便签", &TrayActions::new_note},
    {"", "", nullptr},
    {"show", "显示全部便签", &TrayActions::show_all},
    {"hide", "隐藏全部便签", &TrayActions::hide_all},
    {"list", "所有便签…", &TrayActions::open_notes_list},
    {"", "", nullptr},
    {"settings", "设置…", &TrayActions::open_settings},
    {"", "", nullptr},
    {"quit", "退出", &TrayActions::quit},
};

void run_menu_item(const TrayActions& actions, const std::string& id) {
    for (const auto& entry : kMenu) {
        // Separators are skipped before ids are compared, so an empty id runs nothing; an unknown
        // id also ends without effect.
        if (!entry.action || id != entry.id) continue;
        logging::best_effort("tray", entry.id, actions.*entry.action);
        return;
    }
}

// Only a left double click acts; the right click's menu is the shell's.
void on_click(const TrayActions& actions, platform::TrayClick click) {
    if (click != platform::TrayClick::LeftDouble) return;
    logging::best_effort("tray", "new note from a double click", actions.new_note);
}

}  // namespace

void build_tray(platform::Shell& shell, TrayActions actions) {
    // The handlers can be called after this function returns, so both share ownership of one copy
    // of the actions.
    auto shared = std::make_shared<const TrayActions>(std::move(actions));
    platform::TrayIcon icon;
    icon.tooltip = kTrayTooltip;
    for (const auto& entry : kMenu) icon.menu.push_back({entry.id, entry.label});
    icon.on_menu_item = [shared](const std::string& id) { run_menu_item(*shared, id); };
    icon.on_click = [shared](platform::TrayClick click) { on_click(*shared, click); };
    bool hosted = false;
    try {
        hosted = shell.build_tray(std::move(icon));
    } catch (const platform::ShellError& e) {
        throw std::runtime_error(std::string("托盘图标创建失败: ") + e.what());
    }
    // False is not a failure: start-up goes on without a visible icon.
    if (!hosted)
        logging::logger("tray")->warn("桌面没有系统托盘（通知区域），托盘图标暂不可见；可用全局快捷键新建便签");
}

}  // namespace quillpad::app
