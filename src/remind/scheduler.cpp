#include "remind/scheduler.hpp"

#include <algorithm>

#include "logging/best_effort.hpp"
#include "remind/remind_context.hpp"
#include "remind/reminder_store.hpp"
#include "remind/reminder_window.hpp"

namespace quillpad::remind {

namespace {

std::chrono::milliseconds sleep_until(std::optional<int64_t> next_due, int64_t now) {
    if (!next_due) return kLongestSleep;
    return std::min(kLongestSleep, std::chrono::milliseconds(*next_due - now));
}

}  // namespace

namespace {

// Marks one due reminder fired; what to ring, unless it changed since it was
// found due.
std::optional<Ring> mark_due(RemindContext& ctx, const DueReminder& due, int64_t now) {
    // A reminder re-armed or cleared since the listing is left to its new
    // arming. A failed mark leaves it armed: it rings now and again next
    // pass rather than never.
    bool still_armed = true;
    logging::best_effort("remind", "mark reminder fired",
                         [&] { still_armed = mark_fired(**ctx.windows.notes.db.lock(), due); });
    if (!still_armed) return std::nullopt;
    // Compared this way round so a remind_at near the 64-bit floor cannot overflow.
    return Ring{due.id, due.remind_at < now - kMissedAfterMs};
}

}  // namespace

void fire_due(RemindContext& ctx, const DueReminder& due, int64_t now) {
    if (auto ring = mark_due(ctx, due, now)) ring_all(ctx, {*ring});
}

std::chrono::milliseconds run_due_check(RemindContext& ctx, int64_t now) {
    std::vector<DueReminder> due;
    std::optional<int64_t> next_due;
    try {
        auto db = ctx.windows.notes.db.lock();
        due = due_reminders(**db, now);
        next_due = next_due_time(**db, now);
    } catch (const notes::DbError&) {
        return kLongestSleep;  // the next pass tries again
    }
    std::vector<Ring> rings;
    for (const auto& reminder : due)
        if (auto ring = mark_due(ctx, reminder, now)) rings.push_back(std::move(*ring));
    ring_all(ctx, std::move(rings));
    return sleep_until(next_due, now);
}

void run_scheduler(RemindContext& ctx, const std::function<bool()>& keep_going) {
    while (keep_going()) {
        const auto sleep = run_due_check(ctx, ctx.now());
        ctx.wake.wait_for(sleep);
    }
}

}  // namespace quillpad::remind
