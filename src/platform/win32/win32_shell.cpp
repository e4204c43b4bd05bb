#include "platform/win32/win32_shell.hpp"

#include <chrono>
#include <system_error>

#include "logging/best_effort.hpp"
#include "platform/event_report.hpp"
#include "platform/os/executable.hpp"
#include "platform/os/win32/run_entry.hpp"
#include "platform/win32/monitors.hpp"
#include "platform/win32/page_bridge.hpp"
#include "platform/win32/page_store.hpp"
#include "platform/win32/shell_state.hpp"
#include "platform/win32/url_opener.hpp"
#include "platform/win32/web_environment.hpp"
#include "platform/win32/window_actions.hpp"
#include "platform/win32/window_factory.hpp"
#include "platform/win32/window_procedure.hpp"

namespace quillpad::platform::win32 {
namespace {

std::string json_text(const nlohmann::ordered_json& value) {
    return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::filesystem::path own_executable() {
    const auto path = platform::executable_path();
    if (!path) throw ShellError("找不到程序文件");
    return *path;
}

// Windows ends the process soon after its session-end message is answered.
constexpr auto kSessionEndLimit = std::chrono::seconds(3);

// Runs the loop's messages until it is asked to end (the request is kept
// for the loop itself) or the limit has passed.
void finish_before_session_ends() {
    const auto deadline = std::chrono::steady_clock::now() + kSessionEndLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) return PostQuitMessage(static_cast<int>(message.wParam));
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// Sizes in logical pixels, and windows sharp on every monitor.
void aware_of_each_monitor() { SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2); }

}  // namespace

ShellWindow& ShellState::window(const std::string& label) {
    if (ShellWindow* found = find(label)) return *found;
    throw ShellError("窗口不存在: " + label);
}

ShellWindow* ShellState::find(const std::string& label) {
    const auto found = windows.find(label);
    return found == windows.end() ? nullptr : found->second.get();
}

void ShellState::quit_loop(int code) {
    exit_code = code;
    PostQuitMessage(code);
}

bool report(ShellWindow& w, WindowEventKind kind) {
    return report_window_event(w.shell->window_event_handler, w.label, kind);
}

Win32Shell::Win32Shell() {
    aware_of_each_monitor();
    // The browser's objects live in this thread's single-threaded apartment.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(com) && com != RPC_E_CHANGED_MODE) throw ShellError("COM 初始化失败");
    register_window_class();
    state_ = std::make_unique<ShellState>();
    state_->environment = create_web_environment();
}

// The windows and the browser live until the process ends; windows still on
// screen keep pointers into the state, so it is not freed.
Win32Shell::~Win32Shell() { static_cast<void>(state_.release()); }

int Win32Shell::run(std::function<void()> on_ready) {
    state_->main_thread.post(std::move(on_ready));
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    state_->main_thread.loop_ended();
    // However the loop ended, no hotkey and no tray icon outlives it.
    state_->hotkeys.unbind_all();
    state_->tray.set_visible(false);
    return state_->exit_code;
}

void Win32Shell::set_command_handler(CommandHandler handler) { state_->command_handler = std::move(handler); }

void Win32Shell::set_window_event_handler(WindowEventHandler handler) {
    state_->window_event_handler = std::move(handler);
}

void Win32Shell::create_window(const WindowOptions& options) {
    state_->main_thread.call([&] { create_shell_window(*state_, options); });
}

bool Win32Shell::create_window_if_missing(const WindowOptions& options) {
    return state_->main_thread.call([&] {
        if (state_->windows.contains(options.label)) return false;
        create_shell_window(*state_, options);
        return true;
    });
}

bool Win32Shell::has_window(const std::string& label) {
    return state_->main_thread.call([&] { return state_->windows.contains(label); });
}

std::vector<std::string> Win32Shell::window_labels() {
    return state_->main_thread.call([&] {
        std::vector<std::string> labels;
        for (const auto& [label, window] : state_->windows) labels.push_back(label);
        return labels;
    });
}

void Win32Shell::show(const std::string& label) {
    state_->main_thread.call([&] { show_window(state_->window(label)); });
}

void Win32Shell::hide(const std::string& label) {
    state_->main_thread.call([&] { hide_window(state_->window(label)); });
}

void Win32Shell::unminimize(const std::string& label) {
    state_->main_thread.call([&] { unminimize_window(state_->window(label)); });
}

void Win32Shell::set_focus(const std::string& label) {
    state_->main_thread.call([&] { focus_window(state_->window(label)); });
}

void Win32Shell::set_always_on_top(const std::string& label, bool on_top) {
    state_->main_thread.call([&] { set_topmost(state_->window(label), on_top); });
}

void Win32Shell::set_resizable(const std::string& label, bool resizable) {
    state_->main_thread.call([&] { set_window_resizable(state_->window(label), resizable); });
}

void Win32Shell::set_size(const std::string& label, double width, double height) {
    state_->main_thread.call([&] { set_window_size(state_->window(label), width, height); });
}

void Win32Shell::set_position(const std::string& label, double x, double y) {
    state_->main_thread.call([&] { set_window_position(state_->window(label), x, y); });
}

void Win32Shell::set_opacity(const std::string& label, double opacity) {
    state_->main_thread.call([&] { set_window_opacity(state_->window(label), opacity); });
}

// WebView2 keeps a page's memory low by itself when its window is hidden;
// a window here never sleeps, and says so.
void Win32Shell::sleep_window(const std::string& label, const std::string&) {
    state_->main_thread.call([&] {
        ShellWindow& w = state_->window(label);
        const std::string refused = w.label;
        state_->main_thread.post([state = state_.get(), refused] {
            if (ShellWindow* found = state->find(refused)) report(*found, WindowEventKind::SleepRefused);
        });
    });
}

void Win32Shell::wake_window(const std::string& label) {
    state_->main_thread.call([&] { state_->window(label); });  // never asleep: nothing to do
}

void Win32Shell::destroy(const std::string& label) {
    state_->main_thread.call([&] { DestroyWindow(state_->window(label).hwnd); });
}

double Win32Shell::scale_factor(const std::string& label) {
    return state_->main_thread.call([&] { return window_scale(state_->window(label)); });
}

PhysicalPosition Win32Shell::outer_position(const std::string& label) {
    return state_->main_thread.call([&] {
        const RECT rect = outer_rect(state_->window(label));
        return PhysicalPosition{rect.left, rect.top};
    });
}

PhysicalSize Win32Shell::outer_size(const std::string& label) {
    return state_->main_thread.call([&] {
        const RECT rect = outer_rect(state_->window(label));
        return PhysicalSize{static_cast<uint32_t>(rect.right - rect.left),
                            static_cast<uint32_t>(rect.bottom - rect.top)};
    });
}

std::optional<MonitorInfo> Win32Shell::current_monitor(const std::string& label) {
    return state_->main_thread.call([&] { return monitor_of_window(state_->window(label).hwnd); });
}

std::optional<MonitorInfo> Win32Shell::primary_monitor() {
    return state_->main_thread.call([] { return primary_monitor_info(); });
}

// Events never wait for the main thread: the caller may hold a lock of the core.
void Win32Shell::emit_all(const std::string& event, const nlohmann::ordered_json& payload) {
    state_->main_thread.post([state = state_.get(), message = event_message(event, json_text(payload))] {
        for (const auto& [label, window] : state->windows) post_to_page(*window, message);
    });
}

void Win32Shell::emit_to(const std::string& label, const std::string& event,
                         const nlohmann::ordered_json& payload) {
    state_->main_thread.post([state = state_.get(), label, message = event_message(event, json_text(payload))] {
        if (ShellWindow* w = state->find(label)) post_to_page(*w, message);
    });
}

void Win32Shell::run_on_main(std::function<void()> task) { state_->main_thread.post(std::move(task)); }

void Win32Shell::exit_loop(int code) {
    state_->main_thread.post([state = state_.get(), code] { state->quit_loop(code); });
}

void Win32Shell::store_pages(std::chrono::milliseconds limit, std::function<void()> done) {
    state_->main_thread.post([state = state_.get(), limit, done = std::move(done)]() mutable {
        ask_pages_to_store(*state, limit, std::move(done));
    });
}

void Win32Shell::on_session_end(std::function<void()> on_end) {
    state_->main_thread.set_message_hook(
        [on_end = std::move(on_end)](UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
            if (message == WM_QUERYENDSESSION) return TRUE;
            if (message != WM_ENDSESSION || !wparam) return std::nullopt;
            logging::best_effort("shell", "end of session", on_end);
            finish_before_session_ends();
            return 0;
        });
}

void Win32Shell::register_hotkey(const std::string& shortcut, std::function<void()> on_press) {
    state_->main_thread.call([&] { state_->hotkeys.bind(shortcut, std::move(on_press)); });
}

void Win32Shell::unregister_all_hotkeys() {
    state_->main_thread.call([&] { state_->hotkeys.unbind_all(); });
}

void Win32Shell::set_autostart(bool enabled) {
    try {
        set_run_entry(enabled, own_executable());
    } catch (const std::system_error& error) {
        throw ShellError(std::string("无法设置开机启动: ") + error.what());
    }
}

bool Win32Shell::autostart_enabled() {
    try {
        return run_entry_names(own_executable());
    } catch (const std::system_error& error) {
        throw ShellError(std::string("无法读取开机启动设置: ") + error.what());
    }
}

bool Win32Shell::build_tray(TrayIcon icon) {
    return state_->main_thread.call([&] { return state_->tray.build(std::move(icon)); });
}

void Win32Shell::set_tray_visible(bool visible) {
    state_->main_thread.call([&] { state_->tray.set_visible(visible); });
}

void Win32Shell::open_url(const std::string& url) {
    state_->main_thread.post([url] { open_web_address(url); });
}

}  // namespace quillpad::platform::win32
