#pragma once
// What the reminders work on: the windows and notes, the scheduler's wake-up,
// how a change is told and how a delayed step is run.
#include <chrono>
#include <functional>
#include <string>

#include "base/wake_signal.hpp"
#include "remind/loaded_pages.hpp"
#include "windows/window_context.hpp"

namespace quillpad::remind {

// Sent this long after the page has loaded: time for it to start listening.
inline constexpr std::chrono::milliseconds kFiredEventDelay{600};
// A page that has not loaded by then is told anyway; a lost event only
// means the page rings its fallback chime.
inline constexpr std::chrono::milliseconds kPageLoadTimeout{20'000};

// Runs `task` on its own short-lived thread once the page of `label` has
// loaded and kFiredEventDelay has passed; the caller does not wait.
void run_when_page_ready(LoadedPages& pages, const std::string& label, std::function<void()> task);

struct RemindContext {
    RemindContext(windows::WindowContext& w, std::function<void(const std::string&)> on_change)
        : windows(w), changed(std::move(on_change)) {}

    windows::WindowContext& windows;
    // Pages re-read the note and the sync worker pushes it.
    std::function<void(const std::string& id)> changed;
    // Raised whenever the earliest due time may have moved.
    base::WakeSignal wake;
    LoadedPages pages;
    std::function<void(const std::string& label, std::function<void()>)> when_page_ready =
        [this](const std::string& label, std::function<void()> task) {
            run_when_page_ready(pages, label, std::move(task));
        };

    int64_t now() const { return windows.now(); }
};

}  // namespace quillpad::remind
