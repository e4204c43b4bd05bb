#pragma once
// The tray icon's menu and clicks: what each item says and does. The icon
// itself, its picture and how the menu opens are the shell's.
#include <functional>

#include "platform/shell.hpp"

namespace quillpad::app {

inline constexpr const char* kTrayTooltip = "Tacklo Quillpad — 双击托盘新建便签";

// What the tray can ask of the application; errors they throw are dropped.
struct TrayActions {
    std::function<void()> new_note;
    std::function<void()> show_all;
    std::function<void()> hide_all;
    std::function<void()> open_notes_list;
    std::function<void()> open_settings;
    std::function<void()> quit;
};

// Creates the icon with its menu and click handlers. Throws
// std::runtime_error when the shell cannot; a desktop without a notification
// area only gets one WARN line, since the hotkey still reaches the program.
void build_tray(platform::Shell& shell, TrayActions actions);

}  // namespace quillpad::app
