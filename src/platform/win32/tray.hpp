#pragma once
// The tray icon: Shell_NotifyIconW with the program's picture and tooltip,
// owned by a hidden window of its own. A left double click and the menu
// items reach the core's handlers; a right click opens the menu. When
// Explorer starts again it broadcasts TaskbarCreated, and the icon is added
// anew. Main thread only.
#include <windows.h>

#include <memory>
#include <optional>

#include "platform/shell.hpp"
#include "platform/win32/hidden_window.hpp"

namespace quillpad::platform::win32 {

// How the core sees a mouse message the notification area sent for the icon;
// nothing for moves and releases.
std::optional<TrayClick> tray_click_of(UINT mouse_message);

class Tray {
public:
    static constexpr UINT kIconId = 1;

    Tray();
    ~Tray();
    Tray(const Tray&) = delete;
    Tray& operator=(const Tray&) = delete;

    // Throws ShellError when the picture, the window or the menu cannot be
    // made; returns whether the notification area took the icon (when
    // Explorer is not there yet, TaskbarCreated adds it later).
    bool build(TrayIcon icon);
    void set_visible(bool visible);  // nothing before build

    HWND window() const;  // the icon's owner; nothing before build

private:
    struct Handles;

    std::optional<LRESULT> on_message(UINT message, WPARAM wparam, LPARAM lparam);
    bool add_icon();
    void remove_icon();
    void open_menu();

    TrayIcon icon_;
    std::unique_ptr<Handles> handles_;
    UINT taskbar_created_ = 0;
    bool visible_ = true;
};

}  // namespace quillpad::platform::win32
