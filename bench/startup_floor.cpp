// The least a program of this design can do at start-up: one frameless,
// transparent GTK window per note, each holding a web view that shares one web
// process, loading a trivial page from an in-memory custom scheme and shown
// when that page says it is ready. startup_bench.sh measures it beside the
// real program to show what the program adds on top.
//
// Usage: startup_floor RECTS, where RECTS holds one "x y width height" line
// per note.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

struct Rect {
    int x, y, width, height;
};

constexpr const char* kPage =
    "<!doctype html><html><head><meta charset=\"utf-8\"></head>"
    "<body style=\"margin:0;height:100vh;background:rgba(255,240,150,.92);border-radius:8px\">"
    "<script>webkit.messageHandlers.ready.postMessage(location.hash.slice(1))</script>"
    "</body></html>";

std::map<std::string, GtkWidget*> windows;

void serve_page(WebKitURISchemeRequest* request, gpointer) {
    GInputStream* stream = g_memory_input_stream_new_from_data(kPage, -1, nullptr);
    webkit_uri_scheme_request_finish(request, stream, -1, "text/html");
    g_object_unref(stream);
}

void on_ready(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    char* label = jsc_value_to_string(webkit_javascript_result_get_js_value(result));
    if (const auto found = windows.find(label); found != windows.end())
        gtk_widget_show(found->second);
    g_free(label);
}

std::vector<Rect> read_rects(const char* path) {
    std::vector<Rect> rects;
    std::ifstream in(path);
    Rect r{};
    while (in >> r.x >> r.y >> r.width >> r.height) rects.push_back(r);
    return rects;
}

WebKitWebView* new_view(WebKitWebContext* context, WebKitSettings* settings,
                        WebKitUserContentManager* content, WebKitWebView* related) {
    if (related)
        return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related,
                                            "user-content-manager", content, "settings",
                                            settings, nullptr));
    return WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                        "user-content-manager", content, "settings", settings,
                                        nullptr));
}

GtkWidget* new_window(const Rect& r, WebKitWebView* view) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* w = GTK_WINDOW(window);
    gtk_window_set_title(w, "便签");
    gtk_window_set_decorated(w, FALSE);
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    gtk_window_set_skip_pager_hint(w, TRUE);
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window)))
        gtk_widget_set_visual(window, rgba);
    gtk_widget_set_app_paintable(window, TRUE);
    const GdkRGBA clear{0, 0, 0, 0};
    webkit_web_view_set_background_color(view, &clear);
    gtk_window_set_default_size(w, r.width, r.height);
    gtk_window_move(w, r.x, r.y);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    gtk_widget_show(GTK_WIDGET(view));
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RECTS\n", argv[0]);
        return 2;
    }
    WebKitWebContext* context = webkit_web_context_new();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_web_context_register_uri_scheme(context, "app", serve_page, nullptr, nullptr);
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    webkit_user_content_manager_register_script_message_handler(content, "ready");
    g_signal_connect(content, "script-message-received::ready", G_CALLBACK(on_ready), nullptr);

    WebKitWebView* first = nullptr;
    int index = 0;
    for (const Rect& r : read_rects(argv[1])) {
        WebKitWebView* view = new_view(context, settings, content, first);
        if (!first) first = view;
        const std::string label = "note-" + std::to_string(index++);
        windows.emplace(label, new_window(r, view));
        webkit_web_view_load_uri(view, ("app://floor/#" + label).c_str());
    }
    gtk_main();
}
