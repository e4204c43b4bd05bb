#pragma once
// Everything the GTK shell holds; reached only on the main thread except for
// the handlers, which are set before the loop runs.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <string>

#include "platform/call_queues.hpp"
#include "platform/gtk/hotkeys.hpp"
#include "platform/gtk/main_thread.hpp"
#include "platform/gtk/shell_window.hpp"
#include "platform/gtk/tray.hpp"
#include "platform/shell.hpp"

namespace quillpad::platform::gtk {

struct ShellState {
    MainThread main_thread;
    GMainLoop* loop = nullptr;
    int exit_code = 0;
    WebKitWebContext* web_context = nullptr;
    WebKitSettings* view_settings = nullptr;
    CommandHandler command_handler;
    WindowEventHandler window_event_handler;
    CallQueues command_calls;  // keyed by the calling window's label
    int calls_in_flight = 0;   // page command calls not yet answered
    // Ends of web processes seen or made: a check begun before one must not
    // end the process that replaced it.
    unsigned web_process_ends = 0;
    gint64 last_page_activity_us = 0;  // monotonic time of a page's last command call or load
    Hotkeys hotkeys;
    Tray tray;
    std::map<std::string, std::unique_ptr<ShellWindow>> windows;

    ShellWindow& window(const std::string& label);  // throws ShellError when absent
    void quit_loop(int code);
};

}  // namespace quillpad::platform::gtk
