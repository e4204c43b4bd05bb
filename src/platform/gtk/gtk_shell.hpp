#pragma once
// The GTK + WebKitGTK implementation of the platform shell. This header keeps
// GTK out of its includers: everything GTK lives behind the private state.
#include <functional>
#include <memory>

#include "platform/shell.hpp"

namespace quillpad::platform::gtk {

struct ShellState;

class GtkShell final : public Shell {
public:
    // Opens the display; throws std::runtime_error when there is none.
    GtkShell();
    ~GtkShell() override;
    GtkShell(const GtkShell&) = delete;
    GtkShell& operator=(const GtkShell&) = delete;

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
    void set_opacity(const std::string& label, double opacity) override;
    void sleep_window(const std::string& label, const std::string& picture_path) override;
    void wake_window(const std::string& label) override;
    void set_position(const std::string& label, double x, double y) override;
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

    // Runs `on_signal` on the main loop when SIGTERM, SIGINT or SIGHUP
    // arrives, in place of the default end without clean-up.
    void on_end_signals(std::function<void(int signal)> on_signal);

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

}  // namespace quillpad::platform::gtk
