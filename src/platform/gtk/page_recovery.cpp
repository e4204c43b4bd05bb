#include "platform/gtk/page_recovery.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

#include "logging/logging.hpp"
#include "platform/gtk/shell_state.hpp"
#include "platform/gtk/window_actions.hpp"

namespace quillpad::platform::gtk {
namespace {

constexpr const char* kErrorPage =
    "<!DOCTYPE html><html lang=\"zh\"><head><meta charset=\"utf-8\"></head>"
    "<body style=\"font:14px sans-serif;background:#fff7c2;margin:0;padding:16px\">"
    "<p><b>页面未能加载</b></p><p>请从托盘菜单选择“显示全部便签”重试，或重新启动 Quillpad。</p>"
    "</body></html>";

const char* termination_reason(WebKitWebProcessTerminationReason reason) {
    switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
        return "crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
        return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
        return "ended by the program";
    }
    return "unknown reason";
}

void show_error_page(ShellWindow& w) {
    logging::logger("shell")->warn("窗口 {} 的页面始终未就绪，显示错误页", w.label);
    w.recovery.gave_up = true;
    webkit_web_view_load_alternate_html(w.view, kErrorPage, w.recovery.address.c_str(), nullptr);
    show_window(w);
}

// Whether the web process still runs scripts: a hung one would load nothing.
struct Ping {
    ShellState* shell = nullptr;
    std::string label;
    unsigned process_ends = 0;  // as when the ping was sent
    bool settled = false;
};
constexpr guint kPingWaitMs = 2000;

// Nothing when the window is gone or its page was let go to sleep since.
ShellWindow* window_of(const Ping& ping) {
    const auto found = ping.shell->windows.find(ping.label);
    if (found == ping.shell->windows.end() || !found->second->view) return nullptr;
    return found->second.get();
}

void on_ping_answer(GObject* view, GAsyncResult* result, gpointer data) {
    const std::unique_ptr<std::shared_ptr<Ping>> ping(static_cast<std::shared_ptr<Ping>*>(data));
    g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (std::exchange((*ping)->settled, true)) return;
    if (ShellWindow* w = window_of(**ping)) webkit_web_view_load_uri(w->view, w->recovery.address.c_str());
}

gboolean on_ping_timeout(gpointer data) {
    Ping& ping = **static_cast<std::shared_ptr<Ping>*>(data);
    if (std::exchange(ping.settled, true)) return G_SOURCE_REMOVE;
    if (ping.shell->web_process_ends != ping.process_ends) return G_SOURCE_REMOVE;  // already replaced
    if (ShellWindow* w = window_of(ping)) {
        ++ping.shell->web_process_ends;
        // Every view is loaded again in a new process (on_web_process_terminated).
        logging::logger("shell")->warn("网页进程无响应，结束它");
        webkit_web_view_terminate_web_process(w->view);
    }
    return G_SOURCE_REMOVE;
}

void forget_ping(gpointer data) { delete static_cast<std::shared_ptr<Ping>*>(data); }

void load_again_or_end_hung_process(ShellWindow& w) {
    auto ping = std::make_shared<Ping>(Ping{w.shell, w.label, w.shell->web_process_ends});
    webkit_web_view_evaluate_javascript(w.view, "0", -1, nullptr, nullptr, nullptr, on_ping_answer,
                                        new std::shared_ptr<Ping>(ping));
    g_timeout_add_full(G_PRIORITY_DEFAULT, kPingWaitMs, on_ping_timeout, new std::shared_ptr<Ping>(ping),
                       forget_ping);
}

bool pages_recently_active(const ShellState& state) {
    return g_get_monotonic_time() - state.last_page_activity_us <
           std::chrono::microseconds(kPageReadyWait).count();
}

gboolean on_ready_timeout(gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    if (pages_recently_active(*w.shell)) return G_SOURCE_CONTINUE;  // its turn may still come
    if (w.recovery.ready_retries == 0) {
        ++w.recovery.ready_retries;
        logging::logger("shell")->warn("窗口 {} 的页面 {} 秒内未就绪，重新加载", w.label, kPageReadyWait.count());
        load_again_or_end_hung_process(w);
        return G_SOURCE_CONTINUE;
    }
    w.recovery.ready_timer = 0;
    show_error_page(w);
    return G_SOURCE_REMOVE;
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    auto& w = *static_cast<ShellWindow*>(data);
    w.recovery.reloads_without_load = 0;
    note_page_activity(*w.shell);
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto& w = *static_cast<ShellWindow*>(data);
    logging::logger("shell")->warn("网页进程已结束（{}），窗口 {}", termination_reason(reason), w.label);
    ++w.shell->web_process_ends;
    // Ended by the program too: only to bring the pages back (see on_ready_timeout).
    if (w.recovery.gave_up) return;
    if (++w.recovery.reloads_without_load > kMaxReloadsWithoutLoad) {
        stop_waiting_for_page(w);
        show_error_page(w);
        return;
    }
    // The address, not a reload: a view whose first load never finished has
    // nothing to reload.
    webkit_web_view_load_uri(w.view, w.recovery.address.c_str());
}

}  // namespace

void load_page(ShellWindow& w, const std::string& address, bool waits_to_be_shown) {
    stop_waiting_for_page(w);
    w.recovery.address = address;
    w.recovery.ready_retries = 0;  // every view is given its own second chance
    g_signal_connect(w.view, "load-changed", G_CALLBACK(on_load_changed), &w);
    g_signal_connect(w.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &w);
    if (waits_to_be_shown)
        w.recovery.ready_timer = g_timeout_add_seconds(static_cast<guint>(kPageReadyWait.count()), on_ready_timeout, &w);
    webkit_web_view_load_uri(w.view, address.c_str());
}

void note_page_activity(ShellState& state) { state.last_page_activity_us = g_get_monotonic_time(); }

void stop_waiting_for_page(ShellWindow& w) {
    if (w.recovery.ready_timer == 0) return;
    g_source_remove(w.recovery.ready_timer);
    w.recovery.ready_timer = 0;
}

}  // namespace quillpad::platform::gtk
