#pragma once
// A stand-in for the desktop: records every request and simulates windows,
// monitors, scale factors and window events.
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/shell.hpp"

namespace quillpad::testing {

struct FakeWindow {
    platform::WindowOptions options;
    bool visible = false;
    bool focused = false;
    bool on_top = false;
    bool resizable = true;
    double x = 0, y = 0, width = 0, height = 0;  // logical
    double opacity = 1;
    double scale = 1.0;
    int monitor = 0;  // index into monitors; -1: on no monitor
};

struct EmittedEvent {
    std::string target;  // "*" for all windows
    std::string name;
    nlohmann::ordered_json payload;
};

class FakeShell : public platform::Shell {
public:
    FakeShell();

    // Simulation controls.
    std::vector<platform::MonitorInfo> monitors;
    std::set<std::string> failing_labels;  // create/queries of these labels throw
    bool fail_create = false;
    bool hang_exit = true;  // exit_loop does not end anything
    std::vector<std::string> requests;  // "show note-x", "set_size note-x 8x240", ...
    std::vector<EmittedEvent> events;
    std::vector<std::string> hotkeys;
    std::function<void()> press_hotkey;  // the registered hotkey's handler, if any
    int hotkey_unregisters = 0;
    bool autostart = false;
    int autostart_writes = 0;
    std::optional<int> exit_code;
    std::string unparsable_hotkey_marker = "Bogus";
    std::string taken_hotkey;
    bool autostart_query_fails = false;
    std::optional<platform::TrayIcon> tray;  // as built, with its handlers
    bool tray_host = true;   // the desktop has a notification area
    bool fail_tray = false;  // build_tray throws
    // Runs once, right after the next monitor query of a window has been
    // answered: another thread's work landing in the middle of the caller's.
    std::function<void()> after_monitor_query;
    // How long the answer to a window lookup takes to come back (from the
    // main loop, in the real shell): widens the gap between looking and acting.
    std::chrono::milliseconds lookup_delay{0};

    FakeWindow& window(const std::string& label);
    std::vector<EmittedEvent> events_named(const std::string& name);
    int count_requests(const std::string& prefix);
    // Moves a window the way a user drag would and reports the event.
    platform::WindowEvent move_window(const std::string& label, double x, double y);
    platform::CommandReply call(const std::string& name, const nlohmann::json& args);
    bool send_window_event(const platform::WindowEvent& event);

    void set_command_handler(platform::CommandHandler handler) override;
    void set_window_event_handler(platform::WindowEventHandler handler) override;
    void create_window(const platform::WindowOptions& options) override;
    bool create_window_if_missing(const platform::WindowOptions& options) override;
    bool has_window(const std::string& label) override;
    std::vector<std::string> window_labels() override;
    void show(const std::string& label) override;
    void hide(const std::string& label) override;
    void unminimize(const std::string& label) override;
    void set_focus(const std::string& label) override;
    void set_always_on_top(const std::string& label, bool on_top) override;
    void set_resizable(const std::string& label, bool resizable) override;
    void set_size(const std::string& label, double width, double height) override;
    void set_opacity(const std::string& label, double opacity) override;
    std::string last_picture_path;  // of the last sleep request
    // Record the request only; a test answers with the event the shell would send.
    void sleep_window(const std::string& label, const std::string& picture_path) override;
    void wake_window(const std::string& label) override;
    void set_position(const std::string& label, double x, double y) override;
    void destroy(const std::string& label) override;
    double scale_factor(const std::string& label) override;
    platform::PhysicalPosition outer_position(const std::string& label) override;
    platform::PhysicalSize outer_size(const std::string& label) override;
    std::optional<platform::MonitorInfo> current_monitor(const std::string& label) override;
    std::optional<platform::MonitorInfo> primary_monitor() override;
    void emit_all(const std::string& event, const nlohmann::ordered_json& payload) override;
    void emit_to(const std::string& label, const std::string& event,
                 const nlohmann::ordered_json& payload) override;
    void run_on_main(std::function<void()> task) override;
    void exit_loop(int code) override;
    void store_pages(std::chrono::milliseconds limit, std::function<void()> done) override;
    void register_hotkey(const std::string& shortcut, std::function<void()> on_press) override;
    void unregister_all_hotkeys() override;
    void set_autostart(bool enabled) override;
    bool autostart_enabled() override;
    bool build_tray(platform::TrayIcon icon) override;
    void set_tray_visible(bool visible) override;
    void open_url(const std::string& url) override;

    platform::CommandHandler command_handler;
    platform::WindowEventHandler window_event_handler;
    std::map<std::string, FakeWindow> windows;
    std::recursive_mutex mutex;

private:
    FakeWindow& existing(const std::string& label);
    void note(const std::string& request);
};

}  // namespace quillpad::testing
