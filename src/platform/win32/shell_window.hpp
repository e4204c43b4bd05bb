#pragma once
// One program window: a Win32 window holding one WebView2 controller, with
// the state the shell keeps for it. Main thread only.
#include <string>

#include "platform/win32/crash_budget.hpp"
#include "platform/win32/webview2.hpp"

namespace quillpad::platform::win32 {

struct ShellState;

struct ShellWindow {
    ShellState* shell = nullptr;
    std::string label;
    std::string url;  // the page's address in the page set
    HWND hwnd = nullptr;
    ComPtr<ICoreWebView2Controller> controller;  // nothing until the browser has made it
    ComPtr<ICoreWebView2> view;

    bool transparent = false;
    bool decorated = false;
    bool resizable = true;
    double min_width = 0;  // the user's minimum inner size, logical pixels
    double min_height = 0;
    // Above zero while the program itself places or sizes the window (or the
    // system does for a new monitor's scale): what moves then is no one's
    // drag. Win32 answers a SetWindowPos inside the call, so a counter tells
    // them apart exactly, where GTK must guess from where the window lands.
    int own_changes = 0;
    bool page_loaded = false;
    CrashBudget page_restarts;
};

// Marks the program's own change of a window for as long as it lives.
class OwnChange {
public:
    explicit OwnChange(ShellWindow& w) : w_(w) { ++w_.own_changes; }
    ~OwnChange() { --w_.own_changes; }
    OwnChange(const OwnChange&) = delete;
    OwnChange& operator=(const OwnChange&) = delete;

private:
    ShellWindow& w_;
};

}  // namespace quillpad::platform::win32
