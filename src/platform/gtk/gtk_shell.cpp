#include "platform/gtk/gtk_shell.hpp"

#include <cmath>
#include <stdexcept>

#include "platform/gtk/autostart.hpp"
#include "platform/gtk/monitors.hpp"
#include "platform/gtk/page_events.hpp"
#include "platform/gtk/page_store.hpp"
#include "platform/gtk/shell_state.hpp"
#include "platform/gtk/url_opener.hpp"
#include "platform/gtk/web_context.hpp"
#include "platform/gtk/executable_path.hpp"
#include "platform/gtk/sleeping_pages.hpp"
#include "platform/gtk/window_actions.hpp"
#include "platform/gtk/window_factory.hpp"

namespace quillpad::platform::gtk {
namespace {

int logical(double value) { return static_cast<int>(std::lround(value)); }

std::string json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

ShellWindow& ShellState::window(const std::string& label) {
    const auto found = windows.find(label);
    if (found == windows.end()) throw ShellError("窗口不存在: " + label);
    return *found->second;
}

void ShellState::quit_loop(int code) {
    exit_code = code;
    if (loop) g_main_loop_quit(loop);
}

GtkShell::GtkShell() {
    prepare_web_process_environment();
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open display");
    state_ = std::make_unique<ShellState>();
    state_->loop = g_main_loop_new(nullptr, FALSE);
    state_->web_context = create_web_context();
    state_->view_settings = create_view_settings();
    watch_compositing(*state_);
}

// The loop, the web context and the windows live until the process ends;
// windows still on screen keep pointers into the state, so it is not freed.
GtkShell::~GtkShell() { static_cast<void>(state_.release()); }

int GtkShell::run(std::function<void()> on_ready) {
    MainThread::post(std::move(on_ready));
    g_main_loop_run(state_->loop);
    state_->main_thread.loop_ended();
    // However the loop ended, no global key grab and no tray icon outlives it.
    state_->hotkeys.unbind_all();
    state_->tray.set_visible(false);
    return state_->exit_code;
}

void GtkShell::set_command_handler(CommandHandler handler) {
    state_->command_handler = std::move(handler);
}

void GtkShell::set_window_event_handler(WindowEventHandler handler) {
    state_->window_event_handler = std::move(handler);
}

void GtkShell::create_window(const WindowOptions& options) {
    state_->main_thread.call([&] { create_shell_window(*state_, options); });
}

bool GtkShell::create_window_if_missing(const WindowOptions& options) {
    return state_->main_thread.call([&] {
        if (state_->windows.contains(options.label)) return false;
        create_shell_window(*state_, options);
        return true;
    });
}

bool GtkShell::has_window(const std::string& label) {
    return state_->main_thread.call([&] { return state_->windows.contains(label); });
}

std::vector<std::string> GtkShell::window_labels() {
    return state_->main_thread.call([&] {
        std::vector<std::string> labels;
        for (const auto& [label, window] : state_->windows) labels.push_back(label);
        return labels;
    });
}

void GtkShell::show(const std::string& label) {
    state_->main_thread.call([&] { show_window(state_->window(label)); });
}

void GtkShell::hide(const std::string& label) {
    state_->main_thread.call([&] { hide_window(state_->window(label)); });
}

void GtkShell::unminimize(const std::string& label) {
    state_->main_thread.call([&] { gtk_window_deiconify(state_->window(label).window); });
}

void GtkShell::set_focus(const std::string& label) {
    state_->main_thread.call([&] { focus_window(state_->window(label)); });
}

void GtkShell::set_always_on_top(const std::string& label, bool on_top) {
    state_->main_thread.call(
        [&] { gtk_window_set_keep_above(state_->window(label).window, on_top); });
}

void GtkShell::set_resizable(const std::string& label, bool resizable) {
    state_->main_thread.call([&] { set_window_resizable(state_->window(label), resizable); });
}

void GtkShell::sleep_window(const std::string& label, const std::string& picture_path) {
    state_->main_thread.call([&] { put_to_sleep(state_->window(label), picture_path); });
}

void GtkShell::wake_window(const std::string& label) {
    state_->main_thread.call([&] { wake_up(state_->window(label)); });
}

void GtkShell::set_opacity(const std::string& label, double opacity) {
    state_->main_thread.call(
        [&] { gtk_widget_set_opacity(GTK_WIDGET(state_->window(label).window), opacity); });
}

void GtkShell::set_size(const std::string& label, double width, double height) {
    state_->main_thread.call(
        [&] { set_window_size(state_->window(label), logical(width), logical(height)); });
}

void GtkShell::set_position(const std::string& label, double x, double y) {
    state_->main_thread.call(
        [&] { set_window_position(state_->window(label), logical(x), logical(y)); });
}

void GtkShell::destroy(const std::string& label) {
    state_->main_thread.call([&] { gtk_widget_destroy(GTK_WIDGET(state_->window(label).window)); });
}

double GtkShell::scale_factor(const std::string& label) {
    return state_->main_thread.call([&] { return double(window_scale(state_->window(label))); });
}

PhysicalPosition GtkShell::outer_position(const std::string& label) {
    return state_->main_thread.call([&] {
        ShellWindow& w = state_->window(label);
        const WindowRect rect = outer_rect(w);
        const int scale = window_scale(w);
        return PhysicalPosition{rect.x * scale, rect.y * scale};
    });
}

PhysicalSize GtkShell::outer_size(const std::string& label) {
    return state_->main_thread.call([&] {
        ShellWindow& w = state_->window(label);
        const WindowRect rect = outer_rect(w);
        const int scale = window_scale(w);
        return PhysicalSize{static_cast<uint32_t>(rect.width * scale),
                            static_cast<uint32_t>(rect.height * scale)};
    });
}

std::optional<MonitorInfo> GtkShell::current_monitor(const std::string& label) {
    return state_->main_thread.call([&] { return monitor_of_window(state_->window(label).window); });
}

std::optional<MonitorInfo> GtkShell::primary_monitor() {
    return state_->main_thread.call([] { return primary_monitor_info(); });
}

// Events never wait for the main loop: the caller may hold a lock of the core.
void GtkShell::emit_all(const std::string& event, const nlohmann::ordered_json& payload) {
    MainThread::post([state = state_.get(), event, text = json_text(payload)] {
        for (const auto& [label, window] : state->windows) dispatch_to_page(window->view, event, text);
    });
}

void GtkShell::emit_to(const std::string& label, const std::string& event,
                       const nlohmann::ordered_json& payload) {
    MainThread::post([state = state_.get(), label, event, text = json_text(payload)] {
        if (auto found = state->windows.find(label); found != state->windows.end())
            dispatch_to_page(found->second->view, event, text);
    });
}

void GtkShell::run_on_main(std::function<void()> task) { MainThread::post(std::move(task)); }

void GtkShell::exit_loop(int code) {
    MainThread::post([state = state_.get(), code] { state->quit_loop(code); });
}

void GtkShell::store_pages(std::chrono::milliseconds limit, std::function<void()> done) {
    MainThread::post([state = state_.get(), limit, done = std::move(done)]() mutable {
        ask_pages_to_store(*state, limit, std::move(done));
    });
}

void GtkShell::on_end_signals(std::function<void(int signal)> on_signal) {
    watch_end_signals(std::move(on_signal));
}

void GtkShell::register_hotkey(const std::string& shortcut, std::function<void()> on_press) {
    state_->main_thread.call([&] { state_->hotkeys.bind(shortcut, std::move(on_press)); });
}

void GtkShell::unregister_all_hotkeys() {
    state_->main_thread.call([&] { state_->hotkeys.unbind_all(); });
}

void GtkShell::set_autostart(bool enabled) {
    if (enabled)
        enable_autostart(executable_path());
    else
        disable_autostart();
}

bool GtkShell::autostart_enabled() { return autostart_entry_active(); }

bool GtkShell::build_tray(TrayIcon icon) {
    return state_->main_thread.call([&] { return state_->tray.build(std::move(icon)); });
}

void GtkShell::set_tray_visible(bool visible) {
    state_->main_thread.call([&] { state_->tray.set_visible(visible); });
}

void GtkShell::open_url(const std::string& url) {
    MainThread::post([url] { open_web_address(url); });
}

}  // namespace quillpad::platform::gtk
