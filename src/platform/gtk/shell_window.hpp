#pragma once
// One program window: a GtkWindow holding one WebKitWebView, with the state the
// shell keeps for it.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/handle.hpp"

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

// What the program has asked of a window and the user has not overtaken
// since; configure events that answer it are not the user's doing (see
// answers_own_request).
struct OwnRequest {
    std::optional<WindowPoint> position;
    std::optional<WindowPoint> size;  // x = width, y = height
};

using Surface = base::Handle<cairo_surface_t, cairo_surface_destroy>;
using HeldEvent = base::Handle<GdkEvent, gdk_event_free>;

// A window's page: live, or a picture of it while the view is released.
// Snapping: the page was asked and its picture is being taken; Waking: a new
// view loads under the picture.
enum class PageState { Awake, Snapping, Asleep, Waking };

// How far the window's view is from coming up (see page_recovery.hpp).
struct PageRecovery {
    std::string address;
    unsigned ready_timer = 0;  // GLib source while the window waits to be shown
    int ready_retries = 0;
    int reloads_without_load = 0;
    bool gave_up = false;  // showing the error page
};

struct ShellWindow {
    ShellState* shell = nullptr;
    std::string label;
    std::string url;  // the page's address in the page set
    bool transparent = false;
    GtkWindow* window = nullptr;
    GtkWidget* frame = nullptr;    // holds the view, with the picture over it
    GtkWidget* picture = nullptr;  // shows `snapshot` while the page sleeps
    WebKitWebView* view = nullptr;  // nothing while asleep
    WebKitUserContentManager* content_manager = nullptr;

    PageState page = PageState::Awake;
    bool page_loaded = false;  // the current view has finished loading
    Surface snapshot;
    std::string picture_path;  // where the next picture is kept; empty: nowhere
    std::vector<HeldEvent> held_input;  // keys and clicks while the page was away, in order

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

    PageRecovery recovery;

    std::optional<OwnRequest> own_request;
    // The last requests, asked again when the window manager loses them.
    std::optional<WindowPoint> requested_position;
    std::optional<WindowPoint> requested_size;  // x = width, y = height
    int position_retries = 0;
    int size_retries = 0;
};

// A request whose answer may change the window's size (new size hints).
inline OwnRequest& expect_answer(ShellWindow& w) {
    if (!w.own_request) w.own_request.emplace();
    return *w.own_request;
}

inline void expect_position(ShellWindow& w, WindowPoint position) {
    expect_answer(w).position = position;
}

inline void expect_size(ShellWindow& w, int width, int height) {
    expect_answer(w).size = WindowPoint{width, height};
}

// What moves or resizes the window from here on is the user's doing.
inline void end_own_request(ShellWindow& w) { w.own_request.reset(); }

}  // namespace quillpad::platform::gtk
