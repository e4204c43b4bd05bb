#pragma once
// End-to-end test hook of quillpad-testhooks, off unless QUILLPAD_E2E_PROBE_SCRIPT
// is set: once the first window's page has loaded, runs that script (an async
// function body) in the page and prints its result to stderr as one line
// starting with "quillpad-e2e-probe: ". Lets the tests drive the bridge like a
// page does. The script gets full command access, hence never in `quillpad`.
#include "platform/gtk/shell_window.hpp"

namespace quillpad::platform::gtk {

inline constexpr const char* kProbeScriptVariable = "QUILLPAD_E2E_PROBE_SCRIPT";

void watch_for_test_probe(ShellWindow& window);

}  // namespace quillpad::platform::gtk
