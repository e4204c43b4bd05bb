#include "remind/reminder_store.hpp"

#include "notes/schema.hpp"

namespace quillpad::remind {

namespace {

// Both searches walk idx_notes_remind(remind_fired, remind_at) rather than
// every note, so a pass stays cheap however many notes there are.
constexpr const char* kSelectDue =
    "SELECT id, remind_at FROM notes WHERE remind_fired=0 AND remind_at<=?1 AND deleted=0 "
    "ORDER BY created_at ASC";
constexpr const char* kSelectNextDue =
    "SELECT MIN(remind_at) FROM notes WHERE remind_fired=0 AND remind_at>?1 AND deleted=0";
constexpr const char* kMarkFired =
    "UPDATE notes SET remind_fired=1 WHERE id=?1 AND remind_at=?2 AND remind_fired=0";
const std::string kArm =
    "UPDATE notes SET remind_at=?2, remind_fired=0, updated_at=" + notes::sql::forward_stamp("?3") + " WHERE id=?1";

}  // namespace

std::vector<DueReminder> due_reminders(notes::Database& db, int64_t now) {
    auto stmt = db.prepare(kSelectDue);
    stmt->bind(1, now);
    std::vector<DueReminder> due;
    while (stmt->step()) due.push_back({stmt->text(0), stmt->integer(1)});
    return due;
}

std::optional<int64_t> next_due_time(notes::Database& db, int64_t now) {
    auto stmt = db.prepare(kSelectNextDue);
    stmt->bind(1, now);
    if (!stmt->step() || stmt->kind(0) == notes::Statement::Kind::Null) return std::nullopt;
    return stmt->integer(0);
}

bool mark_fired(notes::Database& db, const DueReminder& due) {
    auto stmt = db.prepare(kMarkFired);
    stmt->bind(1, std::string_view(due.id)).bind(2, due.remind_at);
    stmt->run();
    return stmt->changes() > 0;
}

void arm(notes::Database& db, const std::string& id, std::optional<int64_t> remind_at,
         int64_t now) {
    auto stmt = db.prepare(kArm);
    stmt->bind(1, std::string_view(id)).bind(2, remind_at).bind(3, now);
    stmt->run();
}

}  // namespace quillpad::remind
