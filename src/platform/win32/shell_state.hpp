#pragma once
// Everything the Win32 shell holds; reached only on the main thread except
// for the handlers, which are set before the loop runs.
#include <map>
#include <memory>
#include <string>

#include "platform/call_queues.hpp"
#include "platform/shell.hpp"
#include "platform/win32/hotkeys.hpp"
#include "platform/win32/main_thread.hpp"
#include "platform/win32/shell_window.hpp"
#include "platform/win32/tray.hpp"

namespace quillpad::platform::win32 {

struct ShellState {
    MainThread main_thread;
    ComPtr<ICoreWebView2Environment> environment;  // one browser process for every window
    CommandHandler command_handler;
    WindowEventHandler window_event_handler;
    CallQueues command_calls;  // keyed by the calling window's label
    int calls_in_flight = 0;   // page command calls not yet answered
    int exit_code = 0;
    bool browser_ended = false;  // every web view went with it; a new browser is on its way
    CrashBudget browser_restarts;
    Hotkeys hotkeys;
    Tray tray;
    std::map<std::string, std::unique_ptr<ShellWindow>> windows;

    ShellWindow& window(const std::string& label);  // throws ShellError when absent
    ShellWindow* find(const std::string& label);
    void quit_loop(int code);
};

// Tells the core's handler; true when it wants a close cancelled.
bool report(ShellWindow& w, WindowEventKind kind);

}  // namespace quillpad::platform::win32
