#pragma once
// Requests on one window, made on the main thread. Sizes and positions are
// logical pixels, turned into physical ones at the window's own scale.
#include "platform/shell.hpp"
#include "platform/win32/shell_window.hpp"

namespace quillpad::platform::win32 {

double window_scale(const ShellWindow& w);
RECT outer_rect(const ShellWindow& w);  // physical pixels

// The window styles for a window's options.
DWORD style_for(bool decorated, bool resizable);
DWORD extended_style_for(const WindowOptions& options);
// The outer size, physical pixels, of an inner size in logical pixels.
SIZE outer_size_for(const ShellWindow& w, double width, double height, double scale);

// A frameless window the user may size keeps a margin of this many physical
// pixels around its web view to size it by (the browser's window would take
// every press); 0 otherwise.
int resize_border(const ShellWindow& w);
// Keeps the web view over the window, inside that margin.
void fit_view(ShellWindow& w);

void show_window(ShellWindow& w);
void hide_window(ShellWindow& w);
void unminimize_window(ShellWindow& w);
void focus_window(ShellWindow& w);
void set_topmost(ShellWindow& w, bool on_top);
void set_window_resizable(ShellWindow& w, bool resizable);
void set_window_size(ShellWindow& w, double width, double height);
void set_window_position(ShellWindow& w, double x, double y);
void set_window_opacity(ShellWindow& w, double opacity);
// Lets the system move the window with the pointer, as a press on a title
// bar does; nothing when the primary button is no longer down (a quick
// click would leave the window glued to the pointer).
void begin_drag(ShellWindow& w);
bool pointer_inside(const ShellWindow& w);
bool screen_is_composited();

}  // namespace quillpad::platform::win32
