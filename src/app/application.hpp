#pragma once
#include <chrono>
#include <filesystem>
#include <memory>

#include "platform/shell.hpp"

namespace quillpad::app {

struct AppContext;

// The application behind the shell: start-up, commands and quitting.
class Application {
public:
    explicit Application(platform::Shell& shell);
    ~Application();

    // The start-up hook. Runs once on the main thread when the event loop is
    // ready; throws std::runtime_error when start-up must stop the process.
    void startup();

    // Arms the watchdog, unregisters hotkeys, hides the tray icon and asks
    // the event loop to exit with code 0.
    void quit(std::chrono::milliseconds watchdog);

    AppContext* context() { return ctx_.get(); }

private:
    platform::Shell& shell_;
    std::unique_ptr<AppContext> ctx_;
};

}  // namespace quillpad::app
