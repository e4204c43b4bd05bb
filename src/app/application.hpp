#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "logging/logging.hpp"
#include "platform/shell.hpp"

namespace quillpad::app {

class AppContext;
struct TrayActions;

// How long quitting from the tray may take before the watchdog ends the process.
inline constexpr std::chrono::milliseconds kTrayQuitWatchdog{1200};
// How long quitting waits for the pages to store what they hold; inside the
// shorter watchdog.
inline constexpr std::chrono::milliseconds kPageStoreWait{600};

struct ApplicationOptions {
    // Where the data folder is; resolved afresh each time it is needed.
    std::function<std::filesystem::path()> data_dir;
    bool init_logging = true;
    bool start_workers = true;
    // Ends the process when quitting hangs.
    std::function<void(int)> force_exit = [](int code) { std::_Exit(code); };
};

// The application behind the shell: start-up, commands and quitting.
class Application {
public:
    explicit Application(platform::Shell& shell, ApplicationOptions options = {});
    ~Application();

    // The start-up hook. Runs once on the main thread when the event loop is
    // ready; throws std::runtime_error when start-up must stop the process.
    void startup();

    // Arms the watchdog, unregisters hotkeys, hides the tray icon, lets the
    // pages store what they hold (at most kPageStoreWait) and asks the event
    // loop to exit with code 0.
    void quit(std::chrono::milliseconds watchdog);
    // SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C) end the program
    // as the tray's quit does.
    void quit_on_signal(int signal);

    // After the loop: closes the database, and keeps it from every thread
    // still running until the process ends.
    void close_database();

    // The shell's ready hook: start-up, then `started`; a start-up that
    // fails is reported and ends the loop with exit code 1.
    void start_or_end(const std::function<void()>& started);
    // After the loop: workers are still running, so the process ends here
    // with `code` rather than run static destructors under them, once the
    // database is closed and the last log lines are written.
    [[noreturn]] void end_process(int code);

    AppContext* context() { return ctx_.get(); }

    // Waits until every line logged so far is in the log file.
    void flush_log();

private:
    void make_data_folder(const std::filesystem::path& dir);
    void open_state(const std::filesystem::path& dir);
    void keep_pictures_in(const std::filesystem::path& folder);
    void register_commands();
    TrayActions tray_actions();
    void restore_note_windows();
    void ensure_welcome_note();
    void start_workers();

    platform::Shell& shell_;
    ApplicationOptions options_;
    std::unique_ptr<logging::LoggingGuard> log_guard_;
    std::unique_ptr<AppContext> ctx_;
    bool workers_started_ = false;
};

}  // namespace quillpad::app
