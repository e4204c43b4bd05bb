#include "fake_shell.hpp"

#include <cmath>
#include <sstream>
#include <thread>
#include <utility>

namespace quillpad::testing {

using platform::ShellError;

FakeShell::FakeShell() { monitors.push_back({0, 0, 1920, 1080, 1.0}); }

void FakeShell::note(const std::string& request) { requests.push_back(request); }

FakeWindow& FakeShell::existing(const std::string& label) {
    auto found = windows.find(label);
    if (found == windows.end()) throw ShellError("window not found: " + label);
    if (failing_labels.count(label)) throw ShellError("simulated failure: " + label);
    return found->second;
}

FakeWindow& FakeShell::window(const std::string& label) { return windows.at(label); }

std::vector<EmittedEvent> FakeShell::events_named(const std::string& name) {
    std::vector<EmittedEvent> found;
    for (const auto& e : events)
        if (e.name == name) found.push_back(e);
    return found;
}

int FakeShell::count_requests(const std::string& prefix) {
    int count = 0;
    for (const auto& r : requests)
        if (r.rfind(prefix, 0) == 0) ++count;
    return count;
}

platform::WindowEvent FakeShell::move_window(const std::string& label, double x, double y) {
    auto& w = window(label);
    w.x = x;
    w.y = y;
    return {label, platform::WindowEventKind::Moved};
}

platform::CommandReply FakeShell::call(const std::string& name, const nlohmann::json& args) {
    return command_handler(name, args);
}

bool FakeShell::send_window_event(const platform::WindowEvent& event) {
    return window_event_handler && window_event_handler(event);
}

void FakeShell::set_command_handler(platform::CommandHandler h) { command_handler = std::move(h); }
void FakeShell::set_window_event_handler(platform::WindowEventHandler h) {
    window_event_handler = std::move(h);
}

void FakeShell::create_window(const platform::WindowOptions& o) {
    std::lock_guard lock(mutex);
    if (fail_create || failing_labels.count(o.label)) throw ShellError("simulated create failure");
    if (windows.count(o.label)) throw ShellError("a window with label " + o.label + " exists");
    FakeWindow w;
    w.options = o;
    w.visible = o.visible;
    w.on_top = o.always_on_top;
    w.resizable = o.resizable;
    w.x = o.x.value_or(0);
    w.y = o.y.value_or(0);
    w.width = o.width;
    w.height = o.height;
    w.opacity = o.opacity;
    windows[o.label] = w;
    note("create " + o.label);
}

bool FakeShell::create_window_if_missing(const platform::WindowOptions& o) {
    std::lock_guard lock(mutex);
    if (windows.count(o.label)) return false;
    create_window(o);
    return true;
}

bool FakeShell::has_window(const std::string& label) {
    bool found = false;
    {
        std::lock_guard lock(mutex);
        found = windows.count(label) > 0;
    }
    std::this_thread::sleep_for(lookup_delay);
    return found;
}

std::vector<std::string> FakeShell::window_labels() {
    std::lock_guard lock(mutex);
    std::vector<std::string> labels;
    for (const auto& [label, w] : windows) labels.push_back(label);
    return labels;
}

void FakeShell::show(const std::string& label) {
    std::lock_guard lock(mutex);
    existing(label).visible = true;
    note("show " + label);
}

void FakeShell::hide(const std::string& label) {
    std::lock_guard lock(mutex);
    existing(label).visible = false;
    note("hide " + label);
}

void FakeShell::unminimize(const std::string& label) {
    std::lock_guard lock(mutex);
    existing(label);
    note("unminimize " + label);
}

void FakeShell::set_focus(const std::string& label) {
    std::lock_guard lock(mutex);
    existing(label).focused = true;
    note("focus " + label);
}

void FakeShell::set_always_on_top(const std::string& label, bool on_top) {
    std::lock_guard lock(mutex);
    existing(label).on_top = on_top;
    note(std::string("on_top ") + label + (on_top ? " 1" : " 0"));
}

void FakeShell::set_resizable(const std::string& label, bool resizable) {
    std::lock_guard lock(mutex);
    existing(label).resizable = resizable;
    note(std::string("resizable ") + label + (resizable ? " 1" : " 0"));
}

void FakeShell::set_opacity(const std::string& label, double opacity) {
    std::lock_guard lock(mutex);
    existing(label).opacity = opacity;
    note("opacity " + label + " " + std::to_string(opacity));
}

void FakeShell::sleep_window(const std::string& label, const std::string& picture_path) {
    std::lock_guard lock(mutex);
    existing(label);
    note("sleep " + label);
    last_picture_path = picture_path;
}

void FakeShell::wake_window(const std::string& label) {
    std::lock_guard lock(mutex);
    existing(label);
    note("wake " + label);
}

void FakeShell::set_size(const std::string& label, double width, double height) {
    std::lock_guard lock(mutex);
    auto& w = existing(label);
    w.width = width;
    w.height = height;
    std::ostringstream s;
    s << "set_size " << label << " " << width << "x" << height;
    note(s.str());
}

void FakeShell::set_position(const std::string& label, double x, double y) {
    std::lock_guard lock(mutex);
    auto& w = existing(label);
    w.x = x;
    w.y = y;
    std::ostringstream s;
    s << "set_position " << label << " " << x << "," << y;
    note(s.str());
}

void FakeShell::destroy(const std::string& label) {
    std::lock_guard lock(mutex);
    existing(label);
    windows.erase(label);
    note("destroy " + label);
}

double FakeShell::scale_factor(const std::string& label) {
    std::lock_guard lock(mutex);
    return existing(label).scale;
}

platform::PhysicalPosition FakeShell::outer_position(const std::string& label) {
    std::lock_guard lock(mutex);
    const auto& w = existing(label);
    return {static_cast<int32_t>(std::lround(w.x * w.scale)),
            static_cast<int32_t>(std::lround(w.y * w.scale))};
}

platform::PhysicalSize FakeShell::outer_size(const std::string& label) {
    std::lock_guard lock(mutex);
    const auto& w = existing(label);
    return {static_cast<uint32_t>(std::lround(w.width * w.scale)),
            static_cast<uint32_t>(std::lround(w.height * w.scale))};
}

std::optional<platform::MonitorInfo> FakeShell::current_monitor(const std::string& label) {
    std::optional<platform::MonitorInfo> answer;
    {
        std::lock_guard lock(mutex);
        const auto& w = existing(label);
        if (w.monitor >= 0 && w.monitor < static_cast<int>(monitors.size()))
            answer = monitors[w.monitor];
    }
    if (auto interleaved = std::exchange(after_monitor_query, nullptr)) interleaved();
    return answer;
}

std::optional<platform::MonitorInfo> FakeShell::primary_monitor() {
    if (monitors.empty()) return std::nullopt;
    return monitors.front();
}

void FakeShell::emit_all(const std::string& event, const nlohmann::ordered_json& payload) {
    std::lock_guard lock(mutex);
    events.push_back({"*", event, payload});
}

void FakeShell::emit_to(const std::string& label, const std::string& event,
                        const nlohmann::ordered_json& payload) {
    std::lock_guard lock(mutex);
    events.push_back({label, event, payload});
}

void FakeShell::run_on_main(std::function<void()> task) { task(); }

void FakeShell::exit_loop(int code) {
    std::lock_guard lock(mutex);
    exit_code = code;
    note("exit_loop");
}

// The fake's pages hold nothing unsent.
void FakeShell::store_pages(std::chrono::milliseconds, std::function<void()> done) {
    {
        std::lock_guard lock(mutex);
        note("store_pages");
    }
    done();
}

void FakeShell::register_hotkey(const std::string& shortcut, std::function<void()> on_press) {
    std::lock_guard lock(mutex);
    if (shortcut.find(unparsable_hotkey_marker) != std::string::npos)
        throw platform::ShortcutParseError("unknown key " + shortcut);
    if (!taken_hotkey.empty() && shortcut == taken_hotkey)
        throw ShellError("shortcut already taken");
    hotkeys.push_back(shortcut);
    press_hotkey = std::move(on_press);
}

void FakeShell::unregister_all_hotkeys() {
    std::lock_guard lock(mutex);
    hotkeys.clear();
    press_hotkey = nullptr;
    ++hotkey_unregisters;
}

void FakeShell::set_autostart(bool enabled) {
    std::lock_guard lock(mutex);
    autostart = enabled;
    ++autostart_writes;
}

bool FakeShell::autostart_enabled() {
    if (autostart_query_fails) throw ShellError("simulated autostart query failure");
    return autostart;
}

bool FakeShell::build_tray(platform::TrayIcon icon) {
    std::lock_guard lock(mutex);
    note("build_tray");
    if (fail_tray) throw ShellError("simulated tray failure");
    tray = std::move(icon);
    return tray_host;
}

void FakeShell::set_tray_visible(bool visible) { note(std::string("tray ") + (visible ? "1" : "0")); }

void FakeShell::open_url(const std::string& url) { note("open_url " + url); }

}  // namespace quillpad::testing
