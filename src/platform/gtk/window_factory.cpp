#include "platform/gtk/window_factory.hpp"

#include <cmath>

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/g_handles.hpp"
#include "platform/gtk/page_recovery.hpp"
#include "platform/gtk/script_bridge.hpp"
#include "platform/gtk/sleeping_pages.hpp"
#include "platform/gtk/window_actions.hpp"
#include "platform/gtk/window_signals.hpp"

namespace quillpad::platform::gtk {
namespace {

NewWindowHook new_window_hook = nullptr;

int logical(double value) { return static_cast<int>(std::lround(value)); }

// Every view shares a live view's web process: one process instead of one
// per note. With no view left the context starts a new one.
WebKitWebView* new_web_view(ShellState& state, WebKitUserContentManager* content_manager) {
    WebKitWebView* related = nullptr;
    for (const auto& [label, window] : state.windows) {
        if (!window->view) continue;
        related = window->view;
        break;
    }
    if (related)
        return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                            "user-content-manager", content_manager, "settings",
                                            state.view_settings, nullptr));
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", state.web_context,
                                        "user-content-manager", content_manager, "settings",
                                        state.view_settings, nullptr));
}

void make_transparent(ShellWindow& w) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(w.window));
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(screen))
        gtk_widget_set_visual(GTK_WIDGET(w.window), rgba);
    gtk_widget_set_app_paintable(GTK_WIDGET(w.window), TRUE);
    w.transparent = true;
}

void apply_options(ShellWindow& w, const WindowOptions& o) {
    gtk_window_set_title(w.window, o.title.c_str());
    gtk_window_set_decorated(w.window, o.decorations);
    gtk_window_set_skip_taskbar_hint(w.window, o.skip_taskbar);
    gtk_window_set_skip_pager_hint(w.window, o.skip_taskbar);
    gtk_window_set_keep_above(w.window, o.always_on_top);
    if (o.transparent) make_transparent(w);
    gtk_widget_set_opacity(GTK_WIDGET(w.window), o.opacity);

    w.min_width = logical(o.min_width);
    w.min_height = logical(o.min_height);
    w.resizable = o.resizable;
    w.width = logical(o.width);
    w.height = logical(o.height);
    // A window made below its minimum (a docked strip) is kept in place like
    // one shrunk to a strip.
    w.min_size_dropped = w.width < w.min_width || w.height < w.min_height;
    apply_size_hints(w);
    gtk_window_set_default_size(w.window, w.width, w.height);

    if (o.x && o.y)
        set_window_position(w, logical(*o.x), logical(*o.y));
    else if (o.centered)
        gtk_window_set_position(w.window, GTK_WIN_POS_CENTER);
}

}  // namespace

void set_new_window_hook(NewWindowHook hook) { new_window_hook = hook; }

void attach_view(ShellWindow& w, bool waits_for_page) {
    // The view keeps its own reference; the record only borrows it.
    const Ref<WebKitUserContentManager> content_manager(webkit_user_content_manager_new());
    w.content_manager = content_manager.get();
    w.view = new_web_view(*w.shell, w.content_manager);
    if (w.transparent) {
        const GdkRGBA clear{0, 0, 0, 0};
        webkit_web_view_set_background_color(w.view, &clear);
    }
    gtk_container_add(GTK_CONTAINER(w.frame), GTK_WIDGET(w.view));
    attach_script_bridge(w);
    connect_view_signals(w);
    if (new_window_hook) new_window_hook(w);
    gtk_widget_show(GTK_WIDGET(w.view));
    load_page(w, page_address(w.url), waits_for_page);
}

void release_view(ShellWindow& w) {
    if (!w.view) return;
    stop_waiting_for_page(w);  // let go on purpose: nothing to wait for
    detach_script_bridge(w);
    g_signal_handlers_disconnect_by_data(w.view, &w);
    gtk_container_remove(GTK_CONTAINER(w.frame), GTK_WIDGET(w.view));  // the last reference
    w.view = nullptr;
    w.content_manager = nullptr;
}

ShellWindow& create_shell_window(ShellState& state, const WindowOptions& options) {
    if (state.windows.contains(options.label))
        throw ShellError("窗口标签已存在: " + options.label);

    auto owned = std::make_unique<ShellWindow>();
    ShellWindow& w = *owned;
    w.shell = &state;
    w.label = options.label;
    w.url = options.url;
    w.window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    w.frame = gtk_overlay_new();
    gtk_container_add(GTK_CONTAINER(w.window), w.frame);
    add_picture_layer(w);
    gtk_widget_show(w.frame);
    apply_options(w, options);

    state.windows.emplace(options.label, std::move(owned));
    connect_window_signals(w);
    if (options.picture.empty() || !start_asleep(w, options.picture)) attach_view(w, !options.visible);
    if (options.visible) show_window(w);
    return w;
}

}  // namespace quillpad::platform::gtk
