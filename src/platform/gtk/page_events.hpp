#pragma once
// Events from the shell and the core to the pages. Main thread only.
#include <webkit2/webkit2.h>

#include <string>

namespace quillpad::platform::gtk {

struct ShellState;

// Calls window.__quillpad.dispatch(name, payloadJson) in the page; name and
// payload travel as typed arguments, never spliced into script text.
void dispatch_to_page(WebKitWebView* view, const std::string& name, const std::string& payload_json);

// Tells every page whether the screen composites now, and again whenever that
// changes (pages draw square corners without compositing).
void watch_compositing(ShellState& state);
bool screen_is_composited();

inline constexpr const char* kCompositedEvent = "shell://composited";

}  // namespace quillpad::platform::gtk
