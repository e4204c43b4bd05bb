#pragma once
// Tells the window manager's answers to the program's own moves and resizes
// from the user's moves and resizes, by where the window lands.
#include "platform/gtk/shell_window.hpp"

namespace quillpad::platform::gtk {

// True when a configure event that took the window from `before` to `now`
// answers `request`: each coordinate and length is either left as it was,
// the one asked for, or what a window manager makes of it (a length held to
// the user's minimum `minimum`, a window pulled from where it was asked, or
// where it was, towards the inside of the monitor's work area `screen`). All
// in logical pixels. Anything else is the user's doing.
bool answers_own_request(const OwnRequest& request, const WindowRect& before, const WindowRect& now,
                         const WindowRect& screen, WindowPoint minimum);

}  // namespace quillpad::platform::gtk
