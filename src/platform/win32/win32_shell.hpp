#pragma once
// The Win32 + WebView2 implementation of the platform shell. This header
// keeps Win32 and the browser's interfaces out of its includers.
#include <functional>
#include <memory>

#include "platform/shell.hpp"

namespace quillpad::platform::win32 {

struct ShellState;

class Win32Shell final : public Shell {
public:
    // On the thread that runs the loop. Throws WebViewUnavailable when the
    // WebView2 runtime is missing or cannot start, ShellError for other
    // failures.
    Win32Shell();
    ~Win32Shell() override;
    Win32Shell(const Win32Shell&) = delete;
    Win32Shell& operator=(const Win32Shell&) = delete;

    // Runs the event loop; `on_ready` runs once on the main thread as soon as
    // the loop is running. Returns the loop's exit code.
    int run(std::function<void()> on_ready);

    void set_command_handler(CommandHandler handler) override;
    void set_window_event_handler(WindowEventHandler handler) override;

    void create_window(const WindowOptions& options) override;
    bool create_window_if_missing(const WindowOptions& options) override;
    bool has_window(const std::string& label) override;
    std::vector<std::string> window_labels() override;
    void show(const std::string& label) override;
    void hide(const std::string& label) override;
    void unminimize(const std::string& label) override;
    void set_focus(const std::string& label) override;
    void set_always_on_top(const std::string& label, bool on_top) override;
    void set_resizable(const std::string& label, bool resizable) override;
    void set_size(const std::string& label, double width, double height) override;
    void set_position(const std::string& label, double x, double y) override;
    void set_opacity(const std::string& label, double opacity) override;
    void sleep_window(const std::string& label, const std::string& picture_path) override;
    void wake_window(const std::string& label) override;
    void destroy(const std::string& label) override;

    double scale_factor(const std::string& label) override;
    PhysicalPosition outer_position(const std::string& label) override;
    PhysicalSize outer_size(const std::string& label) override;
    std::optional<MonitorInfo> current_monitor(const std::string& label) override;
    std::optional<MonitorInfo> primary_monitor() override;

    void emit_all(const std::string& event, const nlohmann::ordered_json& payload) override;
    void emit_to(const std::string& label, const std::string& event,
                 const nlohmann::ordered_json& payload) override;

    void run_on_main(std::function<void()> task) override;
    void exit_loop(int code) override;
    void store_pages(std::chrono::milliseconds limit, std::function<void()> done) override;

    // Runs `on_end` on the main thread when the Windows session ends (log
    // off, shut down), and lets the loop finish what it starts, a few
    // seconds at most: the counterpart of the end signals on Linux.
    void on_session_end(std::function<void()> on_end);

    void register_hotkey(const std::string& shortcut, std::function<void()> on_press) override;
    void unregister_all_hotkeys() override;
    void set_autostart(bool enabled) override;
    bool autostart_enabled() override;
    bool build_tray(TrayIcon icon) override;
    void set_tray_visible(bool visible) override;
    void open_url(const std::string& url) override;

private:
    std::unique_ptr<ShellState> state_;
};

}  // namespace quillpad::platform::win32
