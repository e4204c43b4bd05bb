#include "platform/gtk/test_hooks/test_probe.hpp"

#include <cstdio>
#include <cstdlib>

#include "platform/gtk/g_handles.hpp"

namespace quillpad::platform::gtk {
namespace {

bool probe_started = false;

void print_probe_result(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    const Ref<JSCValue> value(
        webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error));
    const ErrorPtr failure(error);
    if (!value) {
        std::fprintf(stderr, "quillpad-e2e-probe: script failed: %s\n", failure->message);
        return;
    }
    const GlibString json(jsc_value_to_json(value.get(), 0));
    std::fprintf(stderr, "quillpad-e2e-probe: %s\n", json ? json.get() : "undefined");
    std::fflush(stderr);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED || probe_started) return;
    probe_started = true;
    webkit_web_view_call_async_javascript_function(view, std::getenv(kProbeScriptVariable), -1,
                                                   nullptr, nullptr, nullptr, nullptr,
                                                   print_probe_result, nullptr);
}

}  // namespace

void watch_for_test_probe(ShellWindow& w) {
    const char* script = std::getenv(kProbeScriptVariable);
    if (!script || !*script || probe_started) return;
    g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
}

}  // namespace quillpad::platform::gtk
