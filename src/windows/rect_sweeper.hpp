#pragma once
// Window events of note windows, and the sweeper that stores a window's
// rectangle once the user has stopped moving or resizing it.
#include <chrono>
#include <functional>

#include "platform/shell.hpp"

namespace quillpad::windows {

struct WindowContext;

inline constexpr std::chrono::milliseconds kSweepInterval{120};
inline constexpr std::chrono::milliseconds kSettleTime{250};

// Returns true when a close request must be cancelled (note windows hide).
bool on_window_event(WindowContext& ctx, const platform::WindowEvent& event);

// Records a moved or resized window at `now`; dropped when a query fails.
void record_window_rect(WindowContext& ctx, const std::string& label, bool moved,
                        std::chrono::steady_clock::time_point now);

// One pass: stores every settled rectangle and runs the edge check after moves.
void sweep_settled_rects(WindowContext& ctx, std::chrono::steady_clock::time_point now);

// Runs `step` every `interval` until it returns false. A step that throws is
// logged and the loop goes on, so one bad pass cannot stop the saving.
void run_sweep_loop(std::chrono::milliseconds interval, const std::function<bool()>& step);

// Runs forever on its own thread.
void run_rect_sweeper(WindowContext& ctx);

}  // namespace quillpad::windows
