#include "platform/win32/window_actions.hpp"

#include <dwmapi.h>

#include <algorithm>
#include <cmath>

#include "platform/win32/monitors.hpp"

namespace quillpad::platform::win32 {
namespace {

// Logical pixels. A transparent window shows the desktop there; the page
// itself is that much smaller than the window.
constexpr double kResizeBorder = 2;

constexpr UINT kQuietPlacement = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

LONG physical(double logical, double scale) { return static_cast<LONG>(std::lround(logical * scale)); }

UINT window_dpi(const ShellWindow& w) {
    const UINT dpi = GetDpiForWindow(w.hwnd);
    return dpi ? dpi : static_cast<UINT>(kBaseDpi);
}

void place(ShellWindow& w, int x, int y, int width, int height, UINT flags) {
    const OwnChange own(w);
    SetWindowPos(w.hwnd, nullptr, x, y, width, height, flags | kQuietPlacement);
}

bool primary_button_down() {
    const int primary = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(primary) & 0x8000) != 0;
}

}  // namespace

double window_scale(const ShellWindow& w) { return window_dpi(w) / kBaseDpi; }

RECT outer_rect(const ShellWindow& w) {
    RECT rect{};
    GetWindowRect(w.hwnd, &rect);
    return rect;
}

// A sizing frame is what lets the system size a window (its move-and-size
// loop refuses a window without one); a frameless window keeps it with no
// room for it (WM_NCCALCSIZE), so it is never drawn.
DWORD style_for(bool decorated, bool resizable) {
    if (!decorated) return WS_POPUP | WS_CLIPCHILDREN | (resizable ? WS_THICKFRAME : 0);
    DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (!resizable) style &= ~(WS_THICKFRAME | WS_MAXIMIZEBOX);
    return style;
}

DWORD extended_style_for(const WindowOptions& options) {
    DWORD style = 0;
    if (options.skip_taskbar) style |= WS_EX_TOOLWINDOW;
    if (options.always_on_top) style |= WS_EX_TOPMOST;
    // Layered only once made (set_window_opacity): a window created layered
    // is reported to keep its first size as the area WebView2 shows.
    return style;
}

SIZE outer_size_for(const ShellWindow& w, double width, double height, double scale) {
    RECT rect{0, 0, physical(width, scale), physical(height, scale)};
    if (w.decorated) {
        const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(w.hwnd, GWL_STYLE));
        const DWORD extended = static_cast<DWORD>(GetWindowLongPtrW(w.hwnd, GWL_EXSTYLE));
        AdjustWindowRectExForDpi(&rect, style, FALSE, extended, static_cast<UINT>(std::lround(scale * kBaseDpi)));
    }
    return {rect.right - rect.left, rect.bottom - rect.top};
}

int resize_border(const ShellWindow& w) {
    if (w.decorated || !w.resizable) return 0;
    return static_cast<int>(std::lround(kResizeBorder * window_scale(w)));
}

void fit_view(ShellWindow& w) {
    if (!w.controller) return;
    RECT bounds{};
    GetClientRect(w.hwnd, &bounds);
    const int border = resize_border(w);
    InflateRect(&bounds, -border, -border);
    w.controller->put_Bounds(bounds);
}

void show_window(ShellWindow& w) {
    const OwnChange own(w);  // showing places nothing anew
    ShowWindow(w.hwnd, SW_SHOW);
}

void hide_window(ShellWindow& w) {
    const OwnChange own(w);
    ShowWindow(w.hwnd, SW_HIDE);
}

void unminimize_window(ShellWindow& w) {
    if (!IsIconic(w.hwnd)) return;
    const OwnChange own(w);
    ShowWindow(w.hwnd, SW_RESTORE);
}

void focus_window(ShellWindow& w) {
    if (!IsWindowVisible(w.hwnd)) show_window(w);
    SetForegroundWindow(w.hwnd);
    if (w.controller) w.controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void set_topmost(ShellWindow& w, bool on_top) {
    SetWindowPos(w.hwnd, on_top ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void set_window_resizable(ShellWindow& w, bool resizable) {
    w.resizable = resizable;
    const LONG_PTR kept = GetWindowLongPtrW(w.hwnd, GWL_STYLE) & (WS_VISIBLE | WS_MINIMIZE);
    SetWindowLongPtrW(w.hwnd, GWL_STYLE, static_cast<LONG_PTR>(style_for(w.decorated, resizable)) | kept);
    place(w, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_FRAMECHANGED);
    fit_view(w);
}

void set_window_size(ShellWindow& w, double width, double height) {
    const SIZE size = outer_size_for(w, width, height, window_scale(w));
    place(w, 0, 0, size.cx, size.cy, SWP_NOMOVE);
}

void set_window_position(ShellWindow& w, double x, double y) {
    const double scale = window_scale(w);
    place(w, physical(x, scale), physical(y, scale), 0, 0, SWP_NOSIZE);
}

void set_window_opacity(ShellWindow& w, double opacity) {
    const LONG_PTR style = GetWindowLongPtrW(w.hwnd, GWL_EXSTYLE);
    if (opacity >= 1) {
        SetWindowLongPtrW(w.hwnd, GWL_EXSTYLE, style & ~WS_EX_LAYERED);
        return;
    }
    SetWindowLongPtrW(w.hwnd, GWL_EXSTYLE, style | WS_EX_LAYERED);
    const auto alpha = static_cast<BYTE>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
    SetLayeredWindowAttributes(w.hwnd, 0, alpha, LWA_ALPHA);
}

void begin_drag(ShellWindow& w) {
    if (!primary_button_down()) return;
    POINT cursor{};
    GetCursorPos(&cursor);
    ReleaseCapture();
    // Posted, so that the system's move loop starts after the page's message
    // has been answered, not inside the browser's callback.
    PostMessageW(w.hwnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(cursor.x, cursor.y));
}

bool pointer_inside(const ShellWindow& w) {
    POINT cursor{};
    if (!IsWindowVisible(w.hwnd) || !GetCursorPos(&cursor)) return false;
    HWND under = WindowFromPoint(cursor);
    return under && GetAncestor(under, GA_ROOT) == w.hwnd;
}

bool screen_is_composited() {
    BOOL enabled = FALSE;
    return SUCCEEDED(DwmIsCompositionEnabled(&enabled)) && enabled;
}

}  // namespace quillpad::platform::win32
