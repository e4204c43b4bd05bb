#pragma once
// The small pop-up a due reminder opens: one per note, near the bottom-right
// corner of the primary monitor.
#include <optional>
#include <string>
#include <vector>

#include "platform/shell.hpp"

namespace quillpad::remind {

struct RemindContext;

inline const std::string kReminderLabelPrefix = "remind-";

std::string reminder_label(const std::string& id);

// Placed near the bottom-right corner of the primary monitor; the window
// `stack_index` places is that many small steps further up, starting again
// from the corner where the steps would leave the work area.
platform::WindowOptions reminder_window_options(const std::string& id,
                                                const std::optional<platform::MonitorInfo>& primary,
                                                int stack_index = 0);

struct Ring {
    std::string id;
    bool missed = false;
};

// Rings the notes' reminders together, from one task on the main loop, so
// that none waits for another's window: each open reminder window is brought
// forward and told at once, each missing one created (stacked above those
// already open) and told once its page can listen. A window that cannot be
// made is logged and skipped. The caller does not wait.
void ring_all(RemindContext& ctx, std::vector<Ring> rings);

// Keeps track of which reminder pages have loaded.
void on_window_event(RemindContext& ctx, const platform::WindowEvent& event);

// Closes the note's reminder window if it is open; failures are dropped.
void close_reminder_window(RemindContext& ctx, const std::string& id);

}  // namespace quillpad::remind
