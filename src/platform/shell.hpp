#pragma once
// The only door from the core to the desktop. The GTK back end implements it
// for the real program; tests/fake_shell implements it for the core tests.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillpad::platform {

// A failed window request or query. Its message is shown after "窗口错误: ".
class ShellError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A shortcut text the hotkey facility cannot read; other registration
// failures are plain ShellErrors.
class ShortcutParseError : public ShellError {
public:
    using ShellError::ShellError;
};

struct WindowOptions {
    std::string label;
    std::string url;  // page address relative to the page set, e.g. "index.html#note/<id>"
    std::string title;
    double width = 300;  // inner size, logical pixels
    double height = 340;
    std::optional<double> x;  // outer top-left corner, logical pixels; absent: shell decides
    std::optional<double> y;
    double min_width = 0;
    double min_height = 0;
    bool resizable = true;
    bool visible = true;
    bool decorations = true;
    bool transparent = false;
    bool shadow = true;
    bool skip_taskbar = false;
    bool always_on_top = false;
    bool centered = false;
    // Of the whole window, page included: a transparent page's own alpha is
    // not reliable once parts of it are repainted (see set_opacity).
    double opacity = 1;
    // A PNG the window starts asleep with, showing it instead of a page until
    // woken; a missing or unreadable one, or one of another size, means a
    // live page from the start.
    std::string picture;
};

struct PhysicalPosition {
    int32_t x = 0;
    int32_t y = 0;
};

struct PhysicalSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Monitor geometry in physical pixels with its own scale factor.
// The part of a monitor that panels and docks leave free, physical pixels.
struct WorkArea {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

struct MonitorInfo {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    double scale = 1.0;
    std::optional<WorkArea> work_area;  // missing when the desktop does not tell
};

// PageLoaded: the window's page has finished loading (again after a reload).
// PointerEntered/PointerLeft, FocusIn/FocusOut: a person reaching for the
// window or leaving it. KeyPressed: a key was pressed in the window (a
// sleeping window's shell holds it for the page). Asleep, SleepRefused, Woken: answers to
// sleep_window and wake_window.
enum class WindowEventKind {
    Moved,
    Resized,
    CloseRequested,
    Destroyed,
    PageLoaded,
    PointerEntered,
    PointerLeft,
    FocusIn,
    FocusOut,
    KeyPressed,
    Asleep,
    SleepRefused,
    Woken,
};

struct WindowEvent {
    std::string label;
    WindowEventKind kind;
};

// Answer of one command call: a JSON result, or the error text the page's
// promise rejects with.
struct CommandReply {
    bool ok = true;
    nlohmann::ordered_json value;  // result when ok; member order is part of the contract
    std::string error;             // error text when !ok

    static CommandReply success(nlohmann::ordered_json v) { return {true, std::move(v), {}}; }
    static CommandReply failure(std::string e) { return {false, nullptr, std::move(e)}; }
};

// Runs one named command with its argument object. May be called from any
// command thread at the same time.
using CommandHandler =
    std::function<CommandReply(const std::string& name, const nlohmann::json& args)>;
// Sees every window event; called on the main thread. Close requests are
// cancelled by the shell when this returns true.
using WindowEventHandler = std::function<bool(const WindowEvent&)>;

// One line of the tray menu; an empty id makes a separator.
struct TrayMenuItem {
    std::string id;
    std::string label;
};

// Mouse events on the tray icon as the core tells them apart.
enum class TrayClick { Left, LeftDouble, Other };

struct TrayIcon {
    std::string tooltip;
    std::vector<TrayMenuItem> menu;  // opened by a right click, never by a left one
    std::function<void(const std::string& item_id)> on_menu_item;  // main thread
    std::function<void(TrayClick)> on_click;                        // main thread
};

class Shell {
public:
    virtual ~Shell() = default;

    // Wiring, done once before the event loop runs.
    virtual void set_command_handler(CommandHandler handler) = 0;
    virtual void set_window_event_handler(WindowEventHandler handler) = 0;

    // Window requests. Each may be made from any thread; failures throw ShellError.
    virtual void create_window(const WindowOptions& options) = 0;
    // Looks for the label and creates the window in one step, so two callers
    // racing for one label never both try to create it. True when it created.
    virtual bool create_window_if_missing(const WindowOptions& options) = 0;
    virtual bool has_window(const std::string& label) = 0;
    virtual std::vector<std::string> window_labels() = 0;
    virtual void show(const std::string& label) = 0;
    virtual void hide(const std::string& label) = 0;
    virtual void unminimize(const std::string& label) = 0;
    virtual void set_focus(const std::string& label) = 0;
    virtual void set_always_on_top(const std::string& label, bool on_top) = 0;
    virtual void set_resizable(const std::string& label, bool resizable) = 0;
    virtual void set_size(const std::string& label, double width, double height) = 0;  // logical
    virtual void set_position(const std::string& label, double x, double y) = 0;        // logical
    // How see-through the whole window is, 0..1; needs a compositor. Pages
    // paint opaque and leave translucency to this: WebKitGTK without
    // acceleration paints each update of a transparent page over the
    // previous pixels, so a translucent page grows opaque where it changes.
    virtual void set_opacity(const std::string& label, double opacity) = 0;
    virtual void destroy(const std::string& label) = 0;

    // Sleeping windows. A sleeping window shows the last picture of its page
    // instead of a live view, which the shell releases; it keeps its place,
    // size, stacking and opacity. sleep_window asks the page first (it may
    // hold unsaved text or an open panel) and answers with an Asleep or a
    // SleepRefused event; with a picture path it also stores the picture
    // there (a private PNG) before it answers, or removes what was there when
    // it cannot. wake_window gives the window a live page again:
    // keys that reach it meanwhile are held and delivered in order, and the
    // picture stays until the core shows the window once its page is ready;
    // a Woken event follows. Both do nothing for a window already there.
    virtual void sleep_window(const std::string& label, const std::string& picture_path) = 0;
    virtual void wake_window(const std::string& label) = 0;

    // Window queries; failures throw ShellError.
    virtual double scale_factor(const std::string& label) = 0;
    virtual PhysicalPosition outer_position(const std::string& label) = 0;
    virtual PhysicalSize outer_size(const std::string& label) = 0;
    virtual std::optional<MonitorInfo> current_monitor(const std::string& label) = 0;
    virtual std::optional<MonitorInfo> primary_monitor() = 0;

    // Events to pages; delivery failures are dropped by the caller.
    virtual void emit_all(const std::string& event, const nlohmann::ordered_json& payload) = 0;
    virtual void emit_to(const std::string& label, const std::string& event,
                         const nlohmann::ordered_json& payload) = 0;

    // Event loop.
    virtual void run_on_main(std::function<void()> task) = 0;
    virtual void exit_loop(int code) = 0;
    // Asks every page to store what it holds, as when it goes away, and
    // calls `done` on the main thread once the command calls that started
    // have been answered, or once `limit` has passed.
    virtual void store_pages(std::chrono::milliseconds limit, std::function<void()> done) = 0;

    // Desktop services.
    // Throws ShortcutParseError for an unreadable text, ShellError when taken.
    virtual void register_hotkey(const std::string& shortcut, std::function<void()> on_press) = 0;
    virtual void unregister_all_hotkeys() = 0;
    virtual void set_autostart(bool enabled) = 0;  // throws ShellError on failure
    virtual bool autostart_enabled() = 0;          // throws ShellError when it cannot tell
    // Creates the one tray icon with the program's own picture. Throws
    // ShellError when the icon or its menu cannot be made; returns false when
    // the desktop has no notification area to show it in (yet).
    virtual bool build_tray(TrayIcon icon) = 0;
    virtual void set_tray_visible(bool visible) = 0;  // nothing when there is no icon
    virtual void open_url(const std::string& url) = 0;
};

}  // namespace quillpad::platform
