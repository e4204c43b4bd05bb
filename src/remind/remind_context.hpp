#pragma once
// What the reminders work on: the windows and notes, the scheduler's wake-up,
// how a change is told and how a delayed step is run.
#include <chrono>
#include <functional>
#include <string>

#include "base/wake_signal.hpp"
#include "windows/window_context.hpp"

namespace quillpad::remind {

// Runs `task` on its own short-lived thread after `delay`; the caller does
// not wait for it.
void run_later(std::chrono::milliseconds delay, std::function<void()> task);

struct RemindContext {
    RemindContext(windows::WindowContext& w, std::function<void(const std::string&)> on_change)
        : windows(w), changed(std::move(on_change)) {}

    windows::WindowContext& windows;
    // Pages re-read the note and the sync worker pushes it.
    std::function<void(const std::string& id)> changed;
    // Raised whenever the earliest due time may have moved.
    base::WakeSignal wake;
    std::function<void(std::chrono::milliseconds, std::function<void()>)> later = run_later;

    int64_t now() const { return windows.now(); }
};

}  // namespace quillpad::remind
