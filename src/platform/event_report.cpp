#include "platform/event_report.hpp"

#include "logging/best_effort.hpp"

namespace quillpad::platform {

bool report_window_event(const WindowEventHandler& handler, const std::string& label, WindowEventKind kind) {
    if (!handler) return false;
    bool handled = false;
    logging::best_effort("shell", "window event handler", [&] { handled = handler(WindowEvent{label, kind}); });
    return handled;
}

}  // namespace quillpad::platform
