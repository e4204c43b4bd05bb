#pragma once
// The reminder columns of the notes table. Every function runs one statement
// and expects the caller to hold the db lock.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notes/database.hpp"

namespace quillpad::remind {

struct DueReminder {
    std::string id;
    int64_t remind_at = 0;
};

// Armed reminders of live notes due at `now`, oldest note first.
std::vector<DueReminder> due_reminders(notes::Database& db, int64_t now);
// The earliest armed due time of a live note after `now`.
std::optional<int64_t> next_due_time(notes::Database& db, int64_t now);
// Marks the reminder fired if it is still armed for `remind_at`; false when
// it was re-armed, cleared or fired since it was found due.
bool mark_fired(notes::Database& db, const DueReminder& due);
// Sets or clears the due time and re-arms it; `updated_at` becomes `now`.
void arm(notes::Database& db, const std::string& id, std::optional<int64_t> remind_at,
         int64_t now);

}  // namespace quillpad::remind
