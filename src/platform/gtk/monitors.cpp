#include "platform/gtk/monitors.hpp"

namespace quillpad::platform::gtk {
namespace {

std::optional<MonitorInfo> describe(GdkMonitor* monitor) {
    if (!monitor) return std::nullopt;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    GdkRectangle free;
    gdk_monitor_get_workarea(monitor, &free);
    const int scale = gdk_monitor_get_scale_factor(monitor);
    const WorkArea work{free.x * scale, free.y * scale, static_cast<uint32_t>(free.width * scale),
                        static_cast<uint32_t>(free.height * scale)};
    return MonitorInfo{area.x * scale, area.y * scale, static_cast<uint32_t>(area.width * scale),
                       static_cast<uint32_t>(area.height * scale), static_cast<double>(scale), work};
}

}  // namespace

std::optional<MonitorInfo> monitor_of_window(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window)))
        return describe(gdk_display_get_monitor_at_window(display, gdk_window));
    int x = 0, y = 0;
    gtk_window_get_position(window, &x, &y);
    return describe(gdk_display_get_monitor_at_point(display, x, y));
}

std::optional<MonitorInfo> primary_monitor_info() {
    GdkDisplay* display = gdk_display_get_default();
    // Without a RandR primary (Xvfb, some setups) the first monitor stands in.
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    return describe(monitor);
}

}  // namespace quillpad::platform::gtk
