#include "remind/reminder_commands.hpp"

#include <algorithm>
#include <climits>

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "logging/best_effort.hpp"
#include "notes/db_access.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "remind/remind_context.hpp"
#include "remind/reminder_store.hpp"
#include "remind/reminder_window.hpp"
#include "windows/edge_docking.hpp"
#include "windows/window_commands.hpp"

namespace quillpad::remind {

using commands::ArgType;
using commands::Json;

namespace {

constexpr int64_t kMinuteMs = 60'000;

// Deleted notes may be re-armed too: only live notes ever ring.
void set_due_time(RemindContext& ctx, const std::string& id, std::optional<int64_t> remind_at) {
    notes::with_db(ctx.windows.notes, [&](notes::Database& db) {
        if (!notes::get_note(db, id)) throw commands::AppError::other(notes::kNoteNotFound);
        arm(db, id, remind_at, ctx.now());
    });
    ctx.wake.raise();
    ctx.changed(id);
}

Json set_reminder_cmd(RemindContext& ctx, const nlohmann::json& args) {
    set_due_time(ctx, commands::arg_string(args, "id"),
                 commands::arg_optional_integer(args, "remindAt"));
    return nullptr;
}

// Anything under two minutes, zero and negative included, snoozes one.
int64_t snoozed_due_time(int64_t now, int64_t minutes) {
    const int64_t longest = (INT64_MAX - now) / kMinuteMs;
    return now + std::clamp<int64_t>(minutes, 1, longest) * kMinuteMs;
}

Json snooze_reminder_cmd(RemindContext& ctx, const nlohmann::json& args) {
    const auto minutes = commands::arg_integer(args, "minutes");
    set_due_time(ctx, commands::arg_string(args, "id"), snoozed_due_time(ctx.now(), minutes));
    return nullptr;
}

// Every failure is dropped: the note may be gone, and the window with it.
Json dismiss_reminder_cmd(RemindContext& ctx, const nlohmann::json& args) {
    const auto id = commands::arg_string(args, "id");
    close_reminder_window(ctx, id);
    logging::best_effort("remind", "open the reminded note",
                         [&] { windows::open_note(ctx.windows, id); });
    // A note folded at a screen edge is unfolded: a strip shows nothing of what was due.
    logging::best_effort("remind", "unfold the reminded note",
                         [&] { windows::expand_note(ctx.windows, id); });
    return nullptr;
}

}  // namespace

void register_reminder_commands(commands::CommandTable& table, RemindContext& ctx) {
    const commands::ArgSpec id{"id", ArgType::String};
    table.add({"set_reminder_cmd",
               {id, {"remindAt", ArgType::Integer, true}},
               commands::bound_to(ctx, set_reminder_cmd)});
    table.add({"snooze_reminder_cmd",
               {id, {"minutes", ArgType::Integer}},
               commands::bound_to(ctx, snooze_reminder_cmd)});
    table.add({"dismiss_reminder_cmd", {id}, commands::bound_to(ctx, dismiss_reminder_cmd)});
}

}  // namespace quillpad::remind
