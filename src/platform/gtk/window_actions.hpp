#pragma once
// Window requests on one shell window. Main thread only.
#include "platform/gtk/shell_window.hpp"

namespace quillpad::platform::gtk {

void apply_size_hints(ShellWindow& w);
void show_window(ShellWindow& w);
void hide_window(ShellWindow& w);
void focus_window(ShellWindow& w);
void set_window_size(ShellWindow& w, int width, int height);
void set_window_position(ShellWindow& w, int x, int y);
void set_window_resizable(ShellWindow& w, bool resizable);

// Outer rectangle (frame included) in logical pixels.
WindowRect outer_rect(ShellWindow& w);
int window_scale(ShellWindow& w);

// Whether the pointer is over the window (and no other window of ours on top).
bool pointer_inside(ShellWindow& w);

// Starts a window-manager move with the last button press seen on the view;
// does nothing when the primary button has already been released.
void begin_drag(ShellWindow& w);

}  // namespace quillpad::platform::gtk
