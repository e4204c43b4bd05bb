#include "platform/win32/window_factory.hpp"

#include <dwmapi.h>

#include <cmath>

#include "logging/logging.hpp"
#include "platform/os/win32/wide.hpp"
#include "platform/win32/monitors.hpp"
#include "platform/win32/web_view.hpp"
#include "platform/win32/window_actions.hpp"
#include "platform/win32/window_procedure.hpp"

namespace quillpad::platform::win32 {
namespace {

// Windows 11's corner rounding and border would clip the page's own card.
constexpr DWORD kCornerPreference = 33;  // DWMWA_WINDOW_CORNER_PREFERENCE
constexpr DWORD kDoNotRound = 1;         // DWMWCP_DONOTROUND
constexpr DWORD kBorderColour = 34;      // DWMWA_BORDER_COLOR
constexpr DWORD kNoColour = 0xFFFFFFFE;  // DWMWA_COLOR_NONE

struct Placement {
    int x = CW_USEDEFAULT;
    int y = CW_USEDEFAULT;
    double scale = 1;
};

Placement centred_on_primary(const SIZE& size) {
    const auto primary = primary_monitor_info();
    if (!primary || !primary->work_area) return {};
    const WorkArea& area = *primary->work_area;
    return {area.x + (static_cast<int>(area.width) - size.cx) / 2,
            area.y + (static_cast<int>(area.height) - size.cy) / 2, primary->scale};
}

Placement initial_placement(const WindowOptions& o) {
    if (o.x && o.y) {
        const double scale = scale_at_logical_point(*o.x, *o.y);
        return {static_cast<int>(std::lround(*o.x * scale)), static_cast<int>(std::lround(*o.y * scale)), scale};
    }
    const auto primary = primary_monitor_info();
    return {CW_USEDEFAULT, CW_USEDEFAULT, primary ? primary->scale : 1.0};
}

// DWM blends the window by the alpha of its pixels: an empty blur region
// turns blending on without blurring anything behind.
void blend_per_pixel(HWND hwnd) {
    HRGN nowhere = CreateRectRgn(0, 0, -1, -1);
    DWM_BLURBEHIND blend{};
    blend.dwFlags = DWM_BB_ENABLE | DWM_BB_BLURREGION;
    blend.fEnable = TRUE;
    blend.hRgnBlur = nowhere;
    DwmEnableBlurBehindWindow(hwnd, &blend);
    DeleteObject(nowhere);
}

void shape_frameless(HWND hwnd, const WindowOptions& o) {
    DwmSetWindowAttribute(hwnd, kCornerPreference, &kDoNotRound, sizeof kDoNotRound);
    DwmSetWindowAttribute(hwnd, kBorderColour, &kNoColour, sizeof kNoColour);
    if (o.transparent) blend_per_pixel(hwnd);
}

HWND make_native_window(ShellWindow& w, const WindowOptions& o) {
    const DWORD style = style_for(o.decorations, o.resizable);
    const DWORD extended = extended_style_for(o);
    Placement at = initial_placement(o);
    RECT frame{0, 0, static_cast<LONG>(std::lround(o.width * at.scale)),
               static_cast<LONG>(std::lround(o.height * at.scale))};
    if (o.decorations)
        AdjustWindowRectExForDpi(&frame, style, FALSE, extended, static_cast<UINT>(std::lround(at.scale * kBaseDpi)));
    const SIZE size{frame.right - frame.left, frame.bottom - frame.top};
    if (o.centered && !(o.x && o.y)) at = centred_on_primary(size);
    const OwnChange own(w);  // the first placement is where the program put it
    return CreateWindowExW(extended, kWindowClass, widen(o.title).c_str(), style, at.x, at.y, size.cx, size.cy,
                           nullptr, nullptr, GetModuleHandleW(nullptr), &w);
}

void apply_options(ShellWindow& w, const WindowOptions& o) {
    w.label = o.label;
    w.url = o.url;
    w.transparent = o.transparent;
    w.decorated = o.decorations;
    w.resizable = o.resizable;
    w.min_width = o.min_width;
    w.min_height = o.min_height;
}

}  // namespace

ShellWindow& create_shell_window(ShellState& state, const WindowOptions& options) {
    if (state.windows.contains(options.label)) throw ShellError("窗口标签已存在: " + options.label);
    auto owned = std::make_unique<ShellWindow>();
    ShellWindow& w = *owned;
    w.shell = &state;
    apply_options(w, options);
    if (!make_native_window(w, options)) throw ShellError("无法创建窗口: " + options.label);
    state.windows.emplace(options.label, std::move(owned));
    if (!options.decorations) shape_frameless(w.hwnd, options);
    if (options.opacity < 1) set_window_opacity(w, options.opacity);
    try {
        start_web_view(w);
    } catch (const ShellError&) {
        DestroyWindow(w.hwnd);
        throw;
    }
    if (options.visible) show_window(w);
    return w;
}

}  // namespace quillpad::platform::win32
