#include "notes/note_list.hpp"

#include <algorithm>

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "notes/db_access.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "notes/schema.hpp"
#include "notes/search_index.hpp"

namespace quillpad::notes {

using commands::AppError;
using commands::ArgType;
using commands::Json;

namespace {

const std::string kSelectDeleted =
    "SELECT " + sql::kColumns + " FROM notes WHERE deleted=1 ORDER BY updated_at DESC";
const std::string kSelectLiveEncrypted =
    "SELECT " + sql::kColumns + " FROM notes WHERE deleted=0 AND encrypted=1";

std::vector<Note> read_rows(Database& db, const std::string& sql) { return read_notes(*db.prepare(sql)); }

// The clear text lives only in this call's memory; a locked vault hides
// every encrypted note from a search (but not from the whole list).
std::vector<TextMatch> find_encrypted_notes(NoteContext& ctx, const std::string& query) {
    const auto sealed = with_db(ctx, [](Database& db) { return read_rows(db, kSelectLiveEncrypted); });
    std::vector<TextMatch> found;
    const auto matches = [&](const Note& note) {
        if (query.empty()) return true;
        const Note shown = ctx.cipher.for_page(note);
        return !shown.locked && contains_folded(shown.content, query);
    };
    for (const auto& note : sealed)
        if (matches(note)) found.push_back({note.id, note.updated_at});
    return found;
}

Json search_notes_cmd(NoteContext& ctx, const nlohmann::json& args) {
    return search_notes(ctx, commands::arg_string(args, "query"));
}

Json list_deleted_notes_cmd(NoteContext& ctx, const nlohmann::json&) {
    Json list = Json::array();
    for (auto& note : list_deleted_notes(ctx)) list.push_back(to_json(ctx.cipher.for_page(std::move(note))));
    return list;
}

Json restore_note_cmd(NoteContext& ctx, const nlohmann::json& args) {
    return to_json(ctx.cipher.for_page(restore_note(ctx, commands::arg_string(args, "id"))));
}

}  // namespace

std::vector<std::string> search_notes(NoteContext& ctx, const std::string& query) {
    auto found = with_db(ctx, [&](Database& db) { return find_plain_notes(db, query); });
    auto sealed = find_encrypted_notes(ctx, query);
    found.insert(found.end(), sealed.begin(), sealed.end());
    std::stable_sort(found.begin(), found.end(), [](const TextMatch& a, const TextMatch& b) {
        return a.updated_at > b.updated_at;
    });
    std::vector<std::string> ids;
    for (auto& match : found) ids.push_back(std::move(match.id));
    return ids;
}

std::vector<Note> list_deleted_notes(NoteContext& ctx) {
    return with_db(ctx, [](Database& db) { return read_rows(db, kSelectDeleted); });
}

Note restore_note(NoteContext& ctx, const std::string& id) {
    const Note restored = with_db(ctx, [&](Database& db) {
        auto note = get_note(db, id);
        if (!note) throw AppError::other(kNoteNotFound);
        if (!note->deleted) throw AppError::other(kNoteNotDeleted);
        note->deleted = false;
        note->updated_at = ctx.now();  // newer than the tombstone other computers hold
        note->device = ctx.device_name();
        save_note(db, *note);
        return *note;
    });
    ctx.events.restored(restored);
    return restored;
}

void register_list_commands(commands::CommandTable& table, NoteContext& ctx) {
    table.add({"search_notes_cmd", {{"query", ArgType::String}}, commands::bound_to(ctx, search_notes_cmd)});
    table.add({"list_deleted_notes_cmd", {}, commands::bound_to(ctx, list_deleted_notes_cmd)});
    table.add({"restore_note_cmd", {{"id", ArgType::String}}, commands::bound_to(ctx, restore_note_cmd)});
}

}  // namespace quillpad::notes
