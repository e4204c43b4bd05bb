#pragma once
// Quitting without losing what was typed last: the pages are told they are
// going away, and the loop waits a moment for the stores that starts.
#include <chrono>
#include <functional>

namespace quillpad::platform::gtk {

struct ShellState;

// Main thread. Dispatches "pagehide" in every view, then calls `done` once
// every view has run it and no command call of a page is unanswered (twice
// in a row, a short beat apart), or once `limit` has passed.
void ask_pages_to_store(ShellState& state, std::chrono::milliseconds limit, std::function<void()> done);

// SIGTERM, SIGINT and SIGHUP run `on_signal` on the main loop.
void watch_end_signals(std::function<void(int signal)> on_signal);

}  // namespace quillpad::platform::gtk
