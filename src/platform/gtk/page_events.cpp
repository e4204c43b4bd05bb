#include "platform/gtk/page_events.hpp"

#include "platform/gtk/shell_state.hpp"

namespace quillpad::platform::gtk {
namespace {

constexpr const char* kDispatchBody =
    "window.__quillpad && window.__quillpad.dispatch(name, payload);";

void on_composited_changed(GdkScreen*, gpointer data) {
    auto* state = static_cast<ShellState*>(data);
    const std::string payload = screen_is_composited() ? "true" : "false";
    for (const auto& [label, window] : state->windows)
        dispatch_to_page(window->view, kCompositedEvent, payload);
}

}  // namespace

void dispatch_to_page(WebKitWebView* view, const std::string& name, const std::string& payload_json) {
    if (!view) return;  // a sleeping page hears nothing; the core wakes it when it must
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "name", "s", name.c_str());
    g_variant_dict_insert(&arguments, "payload", "s", payload_json.c_str());
    webkit_web_view_call_async_javascript_function(view, kDispatchBody, -1,
                                                   g_variant_dict_end(&arguments), nullptr,
                                                   nullptr, nullptr, nullptr, nullptr);
}

bool screen_is_composited() { return gdk_screen_is_composited(gdk_screen_get_default()); }

void watch_compositing(ShellState& state) {
    g_signal_connect(gdk_screen_get_default(), "composited-changed",
                     G_CALLBACK(on_composited_changed), &state);
}

}  // namespace quillpad::platform::gtk
