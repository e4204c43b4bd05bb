#pragma once
// The operations behind the notes-list window: search over every live note,
// the recently deleted notes and bringing one of them back.
#include <string>
#include <vector>

#include "notes/note.hpp"
#include "notes/note_context.hpp"

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::notes {

inline constexpr const char* kNoteNotDeleted = "便签未被删除";

// Ids of the live notes whose text contains `query` literally (Latin letters
// in any case), newest change first; an empty query gives every live note.
// Encrypted notes are searched in memory, and only while the vault is open.
std::vector<std::string> search_notes(NoteContext& ctx, const std::string& query);

// Tombstones, newest change first.
std::vector<Note> list_deleted_notes(NoteContext& ctx);

// The deleted note comes back live as a fresh change of this device. Throws
// "便签不存在" for an unknown id and "便签未被删除" for a live note.
Note restore_note(NoteContext& ctx, const std::string& id);

void register_list_commands(commands::CommandTable& table, NoteContext& ctx);

}  // namespace quillpad::notes
