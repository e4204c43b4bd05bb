#include "platform/gtk/sleeping_pages.hpp"

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "platform/gtk/g_handles.hpp"
#include "platform/gtk/shell_state.hpp"
#include "platform/gtk/window_factory.hpp"
#include "platform/gtk/window_signals.hpp"
#include "platform/os/private_files.hpp"

namespace quillpad::platform::gtk {
namespace {

// The page says whether it holds unsaved text or an open panel.
constexpr const char* kMaySleepScript =
    "window.__quillpadMaySleep ? window.__quillpadMaySleep() === true : false";
// Before held input arrives the page puts its text cursor where typing goes.
constexpr const char* kTakeInputScript = "window.__quillpadWoken && window.__quillpadWoken(); true";
// The page has drawn its note by the time it reports ready; a couple of
// frames more and the swap shows no change.
constexpr guint kRevealDelayMs = 60;
constexpr size_t kMaxHeldEvents = 4096;

// Answers that arrive later find their window by label: it may be gone.
struct WindowRef {
    ShellState* shell;
    std::string label;

    ShellWindow* find() const {
        const auto found = shell->windows.find(label);
        return found == shell->windows.end() ? nullptr : found->second.get();
    }
};

WindowRef* ref_to(ShellWindow& w) { return new WindowRef{w.shell, w.label}; }

gboolean draw_picture(GtkWidget*, cairo_t* cr, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    if (!w.snapshot) return FALSE;
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, w.snapshot.get(), 0, 0);
    cairo_paint(cr);
    return TRUE;
}

void refuse_sleep(ShellWindow& w) {
    w.page = PageState::Awake;
    report(w, WindowEventKind::SleepRefused);
}

// An answer for the view the window still has and still wants to put to sleep.
ShellWindow* still_snapping(const WindowRef& ref, GObject* view) {
    ShellWindow* w = ref.find();
    if (!w || w->page != PageState::Snapping || G_OBJECT(w->view) != view) return nullptr;
    return w;
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A picture that cannot be kept leaves none behind: an older one would no
// longer match its key.
void keep_picture(cairo_surface_t* picture, const std::string& path) {
    if (path.empty()) return;
    std::string png;
    try {
        if (cairo_surface_write_to_png_stream(picture, append_bytes, &png) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("PNG");
        platform::replace_file(path, png);
    } catch (const std::exception&) {
        std::remove(path.c_str());
    }
}

void show_picture(ShellWindow& w, Surface picture) {
    w.snapshot = std::move(picture);
    gtk_widget_show(w.picture);
    gtk_widget_queue_draw(w.picture);
}

void on_snapshot(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<WindowRef> ref(static_cast<WindowRef*>(data));
    GError* error = nullptr;
    Surface picture(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error));
    const ErrorPtr failure(error);
    ShellWindow* w = still_snapping(*ref, view);
    if (!w) return;
    if (!picture) return refuse_sleep(*w);
    keep_picture(picture.get(), w->picture_path);
    show_picture(*w, std::move(picture));
    release_view(*w);
    w->page = PageState::Asleep;
    report(*w, WindowEventKind::Asleep);
}

void on_sleep_answer(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<WindowRef> ref(static_cast<WindowRef*>(data));
    GError* error = nullptr;
    const Ref<JSCValue> answer(
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
    const ErrorPtr failure(error);
    ShellWindow* w = still_snapping(*ref, view);
    if (!w) return;
    if (!answer || !jsc_value_is_boolean(answer.get()) || !jsc_value_to_boolean(answer.get()))
        return refuse_sleep(*w);
    // With its transparency: the rounded corners show the desktop as before.
    webkit_web_view_get_snapshot(w->view, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_TRANSPARENT_BACKGROUND, nullptr, on_snapshot,
                                 ref_to(*w));
}

// The picture covered the view exactly, so a click's place in it is its
// place in the view.
void replay_held_input(ShellWindow& w) {
    if (!w.view) return;
    GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(w.view));
    auto held = std::move(w.held_input);
    w.held_input.clear();
    for (auto& event : held) {
        GdkEventAny& any = event->any;
        if (any.window) g_object_unref(any.window);
        any.window = target ? GDK_WINDOW(g_object_ref(target)) : nullptr;
        gtk_widget_event(GTK_WIDGET(w.view), event.get());
    }
}

void on_input_taken(GObject*, GAsyncResult*, gpointer data) {
    const std::unique_ptr<WindowRef> ref(static_cast<WindowRef*>(data));
    if (ShellWindow* w = ref->find()) replay_held_input(*w);
}

gboolean on_picture_button(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    if (w.page == PageState::Awake) return FALSE;
    hold_input(w, reinterpret_cast<GdkEvent*>(event));
    return TRUE;
}

gboolean show_page(gpointer data) {
    const std::unique_ptr<WindowRef> ref(static_cast<WindowRef*>(data));
    ShellWindow* w = ref->find();
    if (!w || w->page != PageState::Waking || !w->view) return G_SOURCE_REMOVE;
    gtk_widget_hide(w->picture);
    w->snapshot.reset();
    w->page = PageState::Awake;
    if (gtk_window_is_active(w->window)) gtk_widget_grab_focus(GTK_WIDGET(w->view));
    if (!w->held_input.empty())
        webkit_web_view_evaluate_javascript(w->view, kTakeInputScript, -1, nullptr, nullptr, nullptr,
                                            on_input_taken, ref_to(*w));
    report(*w, WindowEventKind::Woken);
    return G_SOURCE_REMOVE;
}

}  // namespace

void add_picture_layer(ShellWindow& w) {
    w.picture = gtk_drawing_area_new();
    gtk_widget_set_no_show_all(w.picture, TRUE);
    g_signal_connect(w.picture, "draw", G_CALLBACK(draw_picture), &w);
    gtk_widget_add_events(w.picture, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
    g_signal_connect(w.picture, "button-press-event", G_CALLBACK(on_picture_button), &w);
    g_signal_connect(w.picture, "button-release-event", G_CALLBACK(on_picture_button), &w);
    gtk_overlay_add_overlay(GTK_OVERLAY(w.frame), w.picture);
}

void put_to_sleep(ShellWindow& w, const std::string& picture_path) {
    w.picture_path = picture_path;
    switch (w.page) {
        case PageState::Asleep:
            report(w, WindowEventKind::Asleep);
            return;
        case PageState::Snapping:
            return;  // the answer is on its way
        case PageState::Waking:
            report(w, WindowEventKind::SleepRefused);
            return;
        case PageState::Awake:
            break;
    }
    if (!w.view) return refuse_sleep(w);
    w.page = PageState::Snapping;
    webkit_web_view_evaluate_javascript(w.view, kMaySleepScript, -1, nullptr, nullptr, nullptr,
                                        on_sleep_answer, ref_to(w));
}

bool start_asleep(ShellWindow& w, const std::string& picture_path) {
    Surface picture(cairo_image_surface_create_from_png(picture_path.c_str()));
    if (cairo_surface_status(picture.get()) != CAIRO_STATUS_SUCCESS) return false;
    const int scale = gtk_widget_get_scale_factor(GTK_WIDGET(w.window));
    if (cairo_image_surface_get_width(picture.get()) != w.width * scale ||
        cairo_image_surface_get_height(picture.get()) != w.height * scale)
        return false;
    cairo_surface_set_device_scale(picture.get(), scale, scale);
    show_picture(w, std::move(picture));
    w.page = PageState::Asleep;
    return true;
}

void wake_up(ShellWindow& w) {
    switch (w.page) {
        case PageState::Awake:
        case PageState::Waking:
            return;
        case PageState::Snapping:  // the view is still there
            w.page = PageState::Awake;
            report(w, WindowEventKind::Woken);
            return;
        case PageState::Asleep:
            break;
    }
    w.page = PageState::Waking;
    w.page_loaded = false;
    // Shown already, under its picture: it waits for its page like a hidden window.
    attach_view(w, true);
}

void reveal_page(ShellWindow& w) {
    if (w.page != PageState::Waking || !w.view || !w.page_loaded) return;
    g_timeout_add(kRevealDelayMs, show_page, ref_to(w));
}

void abandon_sleep(ShellWindow& w) {
    if (w.page == PageState::Snapping) refuse_sleep(w);
}

void hold_input(ShellWindow& w, GdkEvent* event) {
    if (w.held_input.size() < kMaxHeldEvents) w.held_input.emplace_back(gdk_event_copy(event));
}

}  // namespace quillpad::platform::gtk
