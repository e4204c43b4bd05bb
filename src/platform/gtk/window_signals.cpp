#include "platform/gtk/window_signals.hpp"

#include "platform/event_report.hpp"
#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/own_requests.hpp"
#include "platform/gtk/page_recovery.hpp"
#include "platform/gtk/script_bridge.hpp"
#include "platform/gtk/shell_state.hpp"
#include "platform/gtk/sleeping_pages.hpp"
#include "platform/gtk/window_actions.hpp"

namespace quillpad::platform::gtk {

bool report(ShellWindow& w, WindowEventKind kind) {
    return report_window_event(w.shell->window_event_handler, w.label, kind);
}

namespace {

constexpr int kMaxRequestRetries = 3;

bool size_pending(const ShellWindow& w) {
    return w.requested_size && w.size_retries < kMaxRequestRetries;
}

// A strip the window manager shifted away from where the program put it is
// moved back, a few times at most. While the shrink is still on its way the
// window manager would shift it again, so that waits for the new size.
void keep_strip_in_place(ShellWindow& w, const WindowRect& now) {
    if (!w.min_size_dropped || !w.requested_position || size_pending(w)) return;
    const WindowPoint target = *w.requested_position;
    if ((now.x == target.x && now.y == target.y) || w.position_retries >= kMaxRequestRetries)
        return;
    ++w.position_retries;
    expect_position(w, target);
    gtk_window_move(w.window, target.x, target.y);
}

// A resize the window manager answered with another size (it was still
// applying new size hints) is asked for again, a few times at most.
void keep_requested_size(ShellWindow& w, const WindowRect& now) {
    if (!w.requested_size) return;
    const WindowPoint wanted = *w.requested_size;
    if (now.width == wanted.x && now.height == wanted.y) {
        w.requested_size.reset();
        return;
    }
    if (w.size_retries >= kMaxRequestRetries) return;
    ++w.size_retries;
    expect_size(w, wanted.x, wanted.y);
    gtk_window_resize(w.window, wanted.x, wanted.y);
}

// The work area of the monitor under the window's centre.
WindowRect work_area_around(ShellWindow& w, const WindowRect& window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w.window));
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, window.x + window.width / 2,
                                                           window.y + window.height / 2);
    GdkRectangle area{};
    if (monitor) gdk_monitor_get_workarea(monitor, &area);
    return {area.x, area.y, area.width, area.height};
}

// The program's own moves and resizes, and the window manager's answers to
// them, are not the user's doing: an unfolded note pulled back on screen
// must not count as one dropped at the edge. Told apart by where the window
// lands, so the user's own moves right after a request still count.
bool answers_program(ShellWindow& w, const std::optional<WindowRect>& before, const WindowRect& now) {
    if (!w.own_request) return false;
    if (!before) return true;  // first placement, where the program put the window
    return answers_own_request(*w.own_request, *before, now, work_area_around(w, now),
                               WindowPoint{w.min_width, w.min_height});
}

gboolean on_configure(GtkWidget*, GdkEventConfigure* event, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    WindowRect now{0, 0, event->width, event->height};
    gtk_window_get_position(w.window, &now.x, &now.y);
    const std::optional<WindowRect> before = w.last_configure;
    w.last_configure = now;
    const bool moved = !before || before->x != now.x || before->y != now.y;
    const bool resized = !before || before->width != now.width || before->height != now.height;
    if (answers_program(w, before, now)) {
        if (resized) keep_requested_size(w, now);
        if (moved || resized) keep_strip_in_place(w, now);
        return FALSE;
    }
    end_own_request(w);
    if (gtk_widget_get_visible(GTK_WIDGET(w.window))) w.stored_position = WindowPoint{now.x, now.y};
    if (moved) report(w, WindowEventKind::Moved);
    if (resized) report(w, WindowEventKind::Resized);
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    return report(*static_cast<ShellWindow*>(data), WindowEventKind::CloseRequested) ? TRUE : FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    ShellState& shell = *w.shell;
    const std::string label = w.label;
    stop_waiting_for_page(w);
    if (w.view) {
        detach_script_bridge(w);
        g_signal_handlers_disconnect_by_data(w.view, &w);
    }
    g_signal_handlers_disconnect_by_data(w.window, &w);
    report(w, WindowEventKind::Destroyed);
    shell.windows.erase(label);  // frees w
    // The program has no main window: it ends with its last window.
    if (shell.windows.empty()) shell.quit_loop(0);
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    if (event->type == GDK_BUTTON_PRESS)
        w.last_press = ButtonPress{event->button, event->x_root, event->y_root, event->time};
    return FALSE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
        if (is_app_address(uri)) {
            webkit_policy_decision_use(decision);
            return TRUE;
        }
    }
    webkit_policy_decision_ignore(decision);  // other sites and new windows
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto& w = *static_cast<ShellWindow*>(data);
    w.page_loaded = true;
    // A woken page that never came up: its error page replaces the picture.
    if (w.recovery.gave_up) reveal_page(w);
    report(w, WindowEventKind::PageLoaded);
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    abandon_sleep(*static_cast<ShellWindow*>(data));  // the page itself comes back by page_recovery
}

// Moves between the window's own parts are no one reaching for it or leaving.
gboolean on_crossing(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    if (event->detail == GDK_NOTIFY_INFERIOR) return FALSE;
    report(*static_cast<ShellWindow*>(data), event->type == GDK_ENTER_NOTIFY
                                                 ? WindowEventKind::PointerEntered
                                                 : WindowEventKind::PointerLeft);
    return FALSE;
}

gboolean on_focus_change(GtkWidget*, GdkEventFocus* event, gpointer data) {
    report(*static_cast<ShellWindow*>(data),
           event->in ? WindowEventKind::FocusIn : WindowEventKind::FocusOut);
    return FALSE;
}

// Keys for a page that is away are held for it, in order.
gboolean on_key(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    if (event->type == GDK_KEY_PRESS) report(w, WindowEventKind::KeyPressed);
    if (w.page == PageState::Awake) return FALSE;
    hold_input(w, reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

}  // namespace

void connect_window_signals(ShellWindow& w) {
    g_signal_connect(w.window, "configure-event", G_CALLBACK(on_configure), &w);
    g_signal_connect(w.window, "delete-event", G_CALLBACK(on_delete), &w);
    g_signal_connect(w.window, "destroy", G_CALLBACK(on_destroy), &w);
    g_signal_connect(w.window, "enter-notify-event", G_CALLBACK(on_crossing), &w);
    g_signal_connect(w.window, "leave-notify-event", G_CALLBACK(on_crossing), &w);
    g_signal_connect(w.window, "focus-in-event", G_CALLBACK(on_focus_change), &w);
    g_signal_connect(w.window, "focus-out-event", G_CALLBACK(on_focus_change), &w);
    g_signal_connect(w.window, "key-press-event", G_CALLBACK(on_key), &w);
    g_signal_connect(w.window, "key-release-event", G_CALLBACK(on_key), &w);
    gtk_widget_add_events(GTK_WIDGET(w.window), GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK);
}

void connect_view_signals(ShellWindow& w) {
    g_signal_connect(w.view, "button-press-event", G_CALLBACK(on_button_press), &w);
    g_signal_connect(w.view, "decide-policy", G_CALLBACK(on_decide_policy), nullptr);
    g_signal_connect(w.view, "create", G_CALLBACK(on_create), nullptr);
    g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load_changed), &w);
    g_signal_connect(w.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &w);
}

}  // namespace quillpad::platform::gtk
