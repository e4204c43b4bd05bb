#pragma once
// How a window back end tells the core of a window event.
#include <string>

#include "platform/shell.hpp"

namespace quillpad::platform {

// True when the handler wants a close cancelled. A failing handler must not
// take the main loop down: what it throws is logged and counts as false.
bool report_window_event(const WindowEventHandler& handler, const std::string& label, WindowEventKind kind);

}  // namespace quillpad::platform
