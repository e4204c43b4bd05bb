#pragma once
// The reminder worker: fires every due reminder, then sleeps until the next
// one is due, or until something re-arms a reminder.
#include <chrono>
#include <cstdint>
#include <functional>

namespace quillpad::remind {

struct RemindContext;
struct DueReminder;

// Late by more than this, a reminder is shown as missed.
inline constexpr int64_t kMissedAfterMs = 60'000;
// The longest sleep between passes, so a changed clock is noticed soon.
inline constexpr std::chrono::milliseconds kLongestSleep{10'000};

// One pass at `now`: marks each due reminder fired and rings it, oldest note
// first. Returns how long to sleep before the next pass.
std::chrono::milliseconds run_due_check(RemindContext& ctx, int64_t now);

// Marks one due reminder fired and rings it, unless it changed since it
// was found due.
void fire_due(RemindContext& ctx, const DueReminder& due, int64_t now);

// Runs on its own thread for as long as `keep_going` says, which is for the
// life of the process in the program.
void run_scheduler(RemindContext& ctx, const std::function<bool()>& keep_going = [] { return true; });

}  // namespace quillpad::remind
