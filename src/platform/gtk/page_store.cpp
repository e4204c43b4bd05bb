#include "platform/gtk/page_store.hpp"

#include <glib-unix.h>

#include <csignal>
#include <memory>

#include "platform/gtk/shell_state.hpp"

namespace quillpad::platform::gtk {
namespace {

constexpr const char* kGoingAway = "window.dispatchEvent(new Event('pagehide'));";
constexpr guint kPollMs = 10;

struct PageStore {
    ShellState* state = nullptr;
    int scripts_running = 0;
    int quiet_polls = 0;
    gint64 deadline_us = 0;
    std::function<void()> done;
};

void on_script_ran(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<PageStore>> store(static_cast<std::shared_ptr<PageStore>*>(data));
    // A page that failed to run it has nothing to store either.
    g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    --(*store)->scripts_running;
}

// The page's store call reaches the shell before its script's result does,
// so a first quiet poll may still miss a call on its way; two in a row do not.
gboolean poll_stores(gpointer data) {
    auto& store = **static_cast<std::shared_ptr<PageStore>*>(data);
    const bool quiet = store.scripts_running == 0 && store.state->calls_in_flight == 0;
    store.quiet_polls = quiet ? store.quiet_polls + 1 : 0;
    if (store.quiet_polls < 2 && g_get_monotonic_time() < store.deadline_us) return G_SOURCE_CONTINUE;
    auto done = std::move(store.done);
    done();
    return G_SOURCE_REMOVE;
}

void forget_store(gpointer data) { delete static_cast<std::shared_ptr<PageStore>*>(data); }

struct SignalWatch {
    int signal;
    std::shared_ptr<std::function<void(int)>> on_signal;
};

gboolean on_end_signal(gpointer data) {
    const auto& watch = *static_cast<SignalWatch*>(data);
    (*watch.on_signal)(watch.signal);
    return G_SOURCE_CONTINUE;
}

}  // namespace

void ask_pages_to_store(ShellState& state, std::chrono::milliseconds limit, std::function<void()> done) {
    auto store = std::make_shared<PageStore>();
    store->state = &state;
    store->deadline_us = g_get_monotonic_time() + std::chrono::microseconds(limit).count();
    store->done = std::move(done);
    for (const auto& [label, window] : state.windows) {
        if (!window->view) continue;  // a sleeping page holds nothing unsaved
        ++store->scripts_running;
        webkit_web_view_evaluate_javascript(window->view, kGoingAway, -1, nullptr, nullptr, nullptr,
                                            on_script_ran, new std::shared_ptr<PageStore>(store));
    }
    g_timeout_add_full(G_PRIORITY_DEFAULT, kPollMs, poll_stores, new std::shared_ptr<PageStore>(store),
                       forget_store);
}

void watch_end_signals(std::function<void(int signal)> on_signal) {
    auto shared = std::make_shared<std::function<void(int)>>(std::move(on_signal));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Kept for the life of the process, like the handler.
        g_unix_signal_add(signal, on_end_signal, new SignalWatch{signal, shared});
    }
}

}  // namespace quillpad::platform::gtk
