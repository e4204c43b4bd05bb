#include "platform/win32/monitors.hpp"

#include <shellscalingapi.h>

#include <cmath>

namespace quillpad::platform::win32 {
namespace {

double monitor_scale(HMONITOR monitor) {
    UINT dpi_x = 0, dpi_y = 0;
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpi_x, &dpi_y)) || dpi_x == 0) return 1.0;
    return dpi_x / kBaseDpi;
}

WorkArea area_of(const RECT& r) {
    return {r.left, r.top, static_cast<uint32_t>(r.right - r.left), static_cast<uint32_t>(r.bottom - r.top)};
}

std::optional<MonitorInfo> describe(HMONITOR monitor) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) return std::nullopt;
    const WorkArea whole = area_of(info.rcMonitor);
    return MonitorInfo{whole.x, whole.y, whole.width, whole.height, monitor_scale(monitor),
                       area_of(info.rcWork)};
}

struct LogicalPoint {
    double x, y;
    std::optional<double> scale;
};

BOOL CALLBACK find_scale(HMONITOR monitor, HDC, LPRECT area, LPARAM data) {
    auto& point = *reinterpret_cast<LogicalPoint*>(data);
    const double scale = monitor_scale(monitor);
    const POINT physical{static_cast<LONG>(std::lround(point.x * scale)),
                         static_cast<LONG>(std::lround(point.y * scale))};
    if (!PtInRect(area, physical)) return TRUE;
    point.scale = scale;
    return FALSE;
}

}  // namespace

std::optional<MonitorInfo> monitor_of_window(HWND window) {
    return describe(MonitorFromWindow(window, MONITOR_DEFAULTTONULL));
}

std::optional<MonitorInfo> primary_monitor_info() {
    return describe(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

double scale_at_logical_point(double x, double y) {
    LogicalPoint point{x, y, std::nullopt};
    EnumDisplayMonitors(nullptr, nullptr, find_scale, reinterpret_cast<LPARAM>(&point));
    if (point.scale) return *point.scale;
    return monitor_scale(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

}  // namespace quillpad::platform::win32
