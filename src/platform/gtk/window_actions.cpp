#include "platform/gtk/window_actions.hpp"

#include "platform/gtk/g_handles.hpp"
#include "platform/gtk/page_recovery.hpp"
#include "platform/gtk/sleeping_pages.hpp"

namespace quillpad::platform::gtk {

void apply_size_hints(ShellWindow& w) {
    GdkGeometry geometry{};
    int mask = 0;
    if (!w.resizable) {
        geometry.min_width = geometry.max_width = w.width;
        geometry.min_height = geometry.max_height = w.height;
        mask = GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE;
    } else if (!w.min_size_dropped && (w.min_width > 0 || w.min_height > 0)) {
        geometry.min_width = w.min_width;
        geometry.min_height = w.min_height;
        mask = GDK_HINT_MIN_SIZE;
    } else {
        // Without any hint GTK would use the view's size request as minimum.
        geometry.min_width = geometry.min_height = 1;
        mask = GDK_HINT_MIN_SIZE;
    }
    gtk_window_set_geometry_hints(w.window, nullptr, &geometry, static_cast<GdkWindowHints>(mask));
}

void show_window(ShellWindow& w) {
    stop_waiting_for_page(w);
    reveal_page(w);  // a waking page is ready when the core shows its window
    if (w.stored_position) {
        expect_position(w, *w.stored_position);
        gtk_window_move(w.window, w.stored_position->x, w.stored_position->y);
    }
    gtk_widget_show(GTK_WIDGET(w.window));
}

void hide_window(ShellWindow& w) {
    stop_waiting_for_page(w);
    if (gtk_widget_get_visible(GTK_WIDGET(w.window))) {
        WindowPoint here;
        gtk_window_get_position(w.window, &here.x, &here.y);
        w.stored_position = here;
    }
    gtk_widget_hide(GTK_WIDGET(w.window));
}

void focus_window(ShellWindow& w) {
    if (!gtk_widget_get_visible(GTK_WIDGET(w.window))) show_window(w);
    gtk_window_present(w.window);
}

void set_window_size(ShellWindow& w, int width, int height) {
    w.width = width;
    w.height = height;
    if (width < w.min_width || height < w.min_height) w.min_size_dropped = true;
    apply_size_hints(w);
    w.requested_size = WindowPoint{width, height};
    w.size_retries = 0;
    expect_size(w, width, height);
    gtk_window_resize(w.window, width, height);
    // The window manager may shift a shrunk strip to keep it on screen.
    if (w.min_size_dropped && w.stored_position) {
        expect_position(w, *w.stored_position);
        gtk_window_move(w.window, w.stored_position->x, w.stored_position->y);
    }
}

void set_window_position(ShellWindow& w, int x, int y) {
    w.stored_position = WindowPoint{x, y};
    w.requested_position = WindowPoint{x, y};
    w.position_retries = 0;
    expect_position(w, {x, y});
    gtk_window_move(w.window, x, y);
}

void set_window_resizable(ShellWindow& w, bool resizable) {
    w.resizable = resizable;
    if (resizable) w.min_size_dropped = false;
    expect_answer(w);  // new hints can make the window manager resize it
    apply_size_hints(w);
}

WindowRect outer_rect(ShellWindow& w) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    WindowRect rect;
    if (gdk_window && gtk_widget_get_visible(GTK_WIDGET(w.window))) {
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk_window, &frame);
        return {frame.x, frame.y, frame.width, frame.height};
    }
    gtk_window_get_position(w.window, &rect.x, &rect.y);
    gtk_window_get_size(w.window, &rect.width, &rect.height);
    return rect;
}

int window_scale(ShellWindow& w) { return gtk_widget_get_scale_factor(GTK_WIDGET(w.window)); }

namespace {

GdkDevice* pointer_of(GdkWindow* gdk_window) {
    return gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk_window)));
}

bool primary_button_down(ShellWindow& w) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (!gdk_window) return false;
    GdkModifierType mask{};
    gdk_window_get_device_position(gdk_window, pointer_of(gdk_window), nullptr, nullptr, &mask);
    return (mask & GDK_BUTTON1_MASK) != 0;
}

}  // namespace

bool pointer_inside(ShellWindow& w) {
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(w.window));
    if (!gdk_window || !gtk_widget_get_visible(GTK_WIDGET(w.window))) return false;
    // Asks the X server, which knows where the window is now; the window's
    // own idea of its size may still be waiting for the window manager.
    GdkWindow* under = gdk_device_get_window_at_position(pointer_of(gdk_window), nullptr, nullptr);
    return under && gdk_window_get_toplevel(under) == gdk_window;
}

void begin_drag(ShellWindow& w) {
    if (!w.last_press || w.last_press->button != GDK_BUTTON_PRIMARY) return;
    if (!primary_button_down(w)) return;
    end_own_request(w);  // what moves from here on is the user's doing
    gtk_window_begin_move_drag(w.window, static_cast<gint>(w.last_press->button),
                               static_cast<gint>(w.last_press->x_root),
                               static_cast<gint>(w.last_press->y_root), w.last_press->time);
}

}  // namespace quillpad::platform::gtk
