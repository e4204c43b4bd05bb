#include "platform/win32/window_procedure.hpp"

#include <windowsx.h>

#include <cmath>
#include <optional>

#include "logging/best_effort.hpp"
#include "platform/win32/page_bridge.hpp"
#include "platform/win32/shell_state.hpp"
#include "platform/win32/window_actions.hpp"

namespace quillpad::platform::win32 {
namespace {

ShellWindow* window_of(HWND hwnd) {
    return reinterpret_cast<ShellWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// A hit in the frameless window's own margin, outside the web view: one of
// its edges or corners when the user may size it, else nothing.
std::optional<LRESULT> edge_hit(ShellWindow& w, LPARAM lparam) {
    const int border = resize_border(w);
    if (border == 0) return std::nullopt;
    RECT rect = outer_rect(w);
    const POINT at{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
    const bool left = at.x < rect.left + border, right = at.x >= rect.right - border;
    const bool top = at.y < rect.top + border, bottom = at.y >= rect.bottom - border;
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    return std::nullopt;
}

// The user's minimum holds for the user's sizing only: the program may make
// a window smaller (a docked strip).
void limit_user_sizing(ShellWindow& w, MINMAXINFO& limits) {
    if (w.own_changes > 0) {
        limits.ptMinTrackSize = POINT{1, 1};  // not even the system's own minimum
        return;
    }
    if (w.min_width <= 0 && w.min_height <= 0) return;
    const SIZE least = outer_size_for(w, w.min_width, w.min_height, window_scale(w));
    limits.ptMinTrackSize.x = least.cx;
    limits.ptMinTrackSize.y = least.cy;
}

// A new monitor scale: the system's suggested rectangle keeps the logical size.
void follow_scale(ShellWindow& w, const RECT& suggested) {
    const OwnChange own(w);
    SetWindowPos(w.hwnd, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void paint_background(ShellWindow& w, HDC dc) {
    RECT client{};
    GetClientRect(w.hwnd, &client);
    // Black with no alpha is see-through in a window DWM blends per pixel.
    const auto brush = w.transparent ? static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))
                                     : GetSysColorBrush(COLOR_WINDOW);
    FillRect(dc, &client, brush);
}

void on_destroyed(ShellWindow& w) {
    ShellState& shell = *w.shell;
    const std::string label = w.label;
    if (w.controller) w.controller->Close();  // no more browser events for this window
    SetWindowLongPtrW(w.hwnd, GWLP_USERDATA, 0);
    report(w, WindowEventKind::Destroyed);
    shell.windows.erase(label);  // frees w
    // The program has no main window: it ends with its last window.
    if (shell.windows.empty()) shell.quit_loop(0);
}

std::optional<LRESULT> handle(ShellWindow& w, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_MOVE:
            if (w.controller) w.controller->NotifyParentWindowPositionChanged();
            if (w.own_changes == 0) report(w, WindowEventKind::Moved);
            return 0;
        case WM_NCHITTEST:
            return edge_hit(w, lparam);
        case WM_NCCALCSIZE:
            // A frameless window's sizing frame takes no room: the rectangle
            // given stays whole as the client area.
            if (!w.decorated) return 0;
            return std::nullopt;
        case WM_SIZE:
            fit_view(w);
            if (wparam != SIZE_MINIMIZED && w.own_changes == 0) report(w, WindowEventKind::Resized);
            return 0;
        case WM_GETMINMAXINFO:
            limit_user_sizing(w, *reinterpret_cast<MINMAXINFO*>(lparam));
            return 0;
        case WM_DPICHANGED:
            follow_scale(w, *reinterpret_cast<const RECT*>(lparam));
            return 0;
        case WM_ERASEBKGND:
            paint_background(w, reinterpret_cast<HDC>(wparam));
            return 1;
        case WM_DWMCOMPOSITIONCHANGED:
            // Without composition the page draws square corners, not black ones.
            post_to_page(w, event_message("shell://composited", screen_is_composited() ? "true" : "false"));
            return 0;
        case WM_ACTIVATE:
            report(w, LOWORD(wparam) == WA_INACTIVE ? WindowEventKind::FocusOut : WindowEventKind::FocusIn);
            return 0;
        case WM_CLOSE:
            if (!report(w, WindowEventKind::CloseRequested)) DestroyWindow(w.hwnd);
            return 0;
        case WM_DESTROY:
            on_destroyed(w);
            return 0;
        default:
            return std::nullopt;
    }
}

LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* w = static_cast<ShellWindow*>(creation->lpCreateParams);
        w->hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    }
    if (ShellWindow* w = window_of(hwnd))
        if (const auto handled = handle(*w, message, wparam, lparam)) return *handled;
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

void register_window_class() {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.style = CS_HREDRAW | CS_VREDRAW;
    type.lpfnWndProc = procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    type.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    type.lpszClassName = kWindowClass;
    RegisterClassExW(&type);  // a second shell in one process finds it registered
}

}  // namespace quillpad::platform::win32
