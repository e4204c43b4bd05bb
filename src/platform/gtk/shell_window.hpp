#pragma once
// One program window: a GtkWindow holding one WebKitWebView, with the state the
// shell keeps for it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <optional>
#include <string>

namespace quillpad::platform::gtk {

struct ShellState;

struct ButtonPress {
    guint button = 0;
    double x_root = 0;
    double y_root = 0;
    guint32 time = 0;
};

struct WindowPoint {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPoint&) const = default;
};

struct WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct ShellWindow {
    ShellState* shell = nullptr;
    std::string label;
    GtkWindow* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitUserContentManager* content_manager = nullptr;

    // Size rules: the user's minimum is a geometry hint; a core request below
    // it (a docked strip) drops the hint until the window is resizable again.
    int min_width = 0;
    int min_height = 0;
    bool min_size_dropped = false;
    bool resizable = true;
    int width = 0;  // last requested inner size, logical pixels
    int height = 0;

    // Where the window belongs; window managers may re-place a window that is
    // shown again, so it is moved back here first.
    std::optional<WindowPoint> stored_position;
    std::optional<WindowRect> last_configure;  // tells moves from resizes
    std::optional<ButtonPress> last_press;     // for dragging from the page

    // The program's last own move: configure events until the deadline
    // answer it (the window manager may adjust it in several steps).
    std::optional<WindowPoint> requested_position;
    std::optional<WindowPoint> requested_size;  // x = width, y = height
    int position_retries = 0;
    int size_retries = 0;
    gint64 own_request_deadline_us = 0;
};

// Long enough for a busy window manager's answer; a drag the user starts
// ends the wait at once (see end_own_request).
inline constexpr gint64 kOwnRequestSettleUs = 1000 * 1000;

inline void note_own_request(ShellWindow& w) {
    w.own_request_deadline_us = g_get_monotonic_time() + kOwnRequestSettleUs;
}

inline void end_own_request(ShellWindow& w) { w.own_request_deadline_us = 0; }

inline bool answers_own_request(const ShellWindow& w) {
    return g_get_monotonic_time() < w.own_request_deadline_us;
}

}  // namespace quillpad::platform::gtk
