#include "platform/win32/tray.hpp"

#include <shellapi.h>

#include <string>
#include <type_traits>

#include "logging/logging.hpp"
#include "platform/os/win32/wide.hpp"
#include "platform/win32/tray_icon_png.hpp"

namespace quillpad::platform::win32 {
namespace {

constexpr UINT kIconMessage = WM_APP + 1;
// Menu command ids are the item's place in the menu plus one: 0 means "nothing chosen".
constexpr UINT kFirstCommand = 1;

using IconHandle = std::unique_ptr<std::remove_pointer_t<HICON>, decltype(&DestroyIcon)>;
using MenuHandle = std::unique_ptr<std::remove_pointer_t<HMENU>, decltype(&DestroyMenu)>;

IconHandle decode_picture() {
    const auto png = tray_icon_png();
    // Icon resources may hold a PNG since Windows Vista; made at the
    // notification area's own size, so the shell need not scale it.
    const int side = GetSystemMetrics(SM_CXSMICON);
    HICON icon = CreateIconFromResourceEx(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()), TRUE,
                                          0x00030000, side, side, LR_DEFAULTCOLOR);
    if (!icon) throw ShellError("托盘图片无法解码");
    return {icon, &DestroyIcon};
}

MenuHandle make_menu(const std::vector<TrayMenuItem>& items) {
    MenuHandle menu(CreatePopupMenu(), &DestroyMenu);
    if (!menu) throw ShellError("托盘菜单无法创建");
    UINT command = kFirstCommand;
    for (const auto& item : items) {
        const bool added = item.id.empty()
                               ? AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr)
                               : AppendMenuW(menu.get(), MF_STRING, command, widen(item.label).c_str());
        if (!added) throw ShellError("托盘菜单无法创建");
        ++command;
    }
    return menu;
}

NOTIFYICONDATAW icon_data(HWND owner) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = owner;
    data.uID = Tray::kIconId;
    return data;
}

}  // namespace

std::optional<TrayClick> tray_click_of(UINT mouse_message) {
    switch (mouse_message) {
        case WM_LBUTTONDOWN: return TrayClick::Left;
        case WM_LBUTTONDBLCLK: return TrayClick::LeftDouble;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDBLCLK: return TrayClick::Other;
        default: return std::nullopt;
    }
}

struct Tray::Handles {
    IconHandle picture;
    MenuHandle menu;
    HiddenWindow window;  // last: destroyed first, while the picture still exists
};

Tray::Tray() = default;

Tray::~Tray() {
    if (handles_ && visible_) remove_icon();
}

HWND Tray::window() const { return handles_ ? handles_->window.get() : nullptr; }

bool Tray::build(TrayIcon icon) {
    if (handles_) throw ShellError("托盘图标已存在");
    icon_ = std::move(icon);
    IconHandle picture = decode_picture();
    MenuHandle menu = make_menu(icon_.menu);
    taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    handles_.reset(new Handles{std::move(picture), std::move(menu),
                               HiddenWindow(L"QuillpadTray", [this](UINT message, WPARAM wparam, LPARAM lparam) {
                                   return on_message(message, wparam, lparam);
                               })});
    // A program running elevated still hears Explorer's broadcast.
    if (taskbar_created_) ChangeWindowMessageFilterEx(window(), taskbar_created_, MSGFLT_ALLOW, nullptr);
    return add_icon();
}

void Tray::set_visible(bool visible) {
    if (!handles_ || visible == visible_) return;
    visible_ = visible;
    if (visible)
        add_icon();
    else
        remove_icon();
}

bool Tray::add_icon() {
    NOTIFYICONDATAW data = icon_data(window());
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = kIconMessage;
    data.hIcon = handles_->picture.get();
    const std::wstring tip = widen(icon_.tooltip).substr(0, std::size(data.szTip) - 1);
    tip.copy(data.szTip, tip.size());
    if (Shell_NotifyIconW(NIM_ADD, &data)) return true;
    // Explorer may still hold the icon (a broadcast without a restart).
    return Shell_NotifyIconW(NIM_MODIFY, &data);
}

void Tray::remove_icon() {
    NOTIFYICONDATAW data = icon_data(window());
    Shell_NotifyIconW(NIM_DELETE, &data);
}

void Tray::open_menu() {
    POINT at{};
    GetCursorPos(&at);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(window());
    const UINT chosen = TrackPopupMenuEx(handles_->menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY,
                                         at.x, at.y, window(), nullptr);
    PostMessageW(window(), WM_NULL, 0, 0);
    if (chosen < kFirstCommand || chosen - kFirstCommand >= icon_.menu.size()) return;
    const std::string id = icon_.menu[chosen - kFirstCommand].id;
    if (!id.empty() && icon_.on_menu_item) icon_.on_menu_item(id);
}

std::optional<LRESULT> Tray::on_message(UINT message, WPARAM, LPARAM lparam) {
    if (message == kIconMessage) {
        const UINT mouse = LOWORD(lparam);
        if (const auto click = tray_click_of(mouse); click && icon_.on_click) icon_.on_click(*click);
        if (mouse == WM_RBUTTONUP || mouse == WM_CONTEXTMENU) open_menu();
        return 0;
    }
    if (taskbar_created_ && message == taskbar_created_) {
        if (visible_ && !add_icon()) logging::logger("tray")->warn("资源管理器重启后托盘图标未能重新添加");
        return 0;
    }
    return std::nullopt;
}

}  // namespace quillpad::platform::win32
