#pragma once
// The operations behind the note commands, shared with start-up, the tray
// and the hotkey.
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "notes/note.hpp"
#include "notes/note_context.hpp"

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::notes {

struct CreateNoteOptions {
    std::optional<double> at_x, at_y;
    std::optional<bool> todo;
    std::optional<std::string> color, source, content, group_id;
    std::optional<bool> readonly;
};

struct MetaPatch {
    std::optional<std::string> color;
    std::optional<uint32_t> font_size;
    std::optional<double> opacity;
    std::optional<bool> pinned;
    std::optional<bool> todo;
    std::optional<std::string> group_id;
    bool clear_group = false;  // only assign_note_group_cmd clears a group
};

// Record readers; throw commands::ArgumentError on a member of the wrong type.
CreateNoteOptions parse_create_options(const nlohmann::json& opts);
MetaPatch parse_meta_patch(const nlohmann::json& patch);

extern const std::string kWelcomeText;
// A note's text is at most this long (in UTF-8 bytes): a whole note must fit
// in one sync record and in one page without stalling it.
inline constexpr size_t kMaxNoteTextBytes = 1 << 20;
inline constexpr const char* kNoteTooLong = "便签内容超过 1 MiB 上限（约 35 万个汉字），本次修改未保存";

// The error of every operation on an id that names no note.
inline constexpr const char* kNoteNotFound = "便签不存在";

// The stored note, also a tombstone; throws the Other error "便签不存在"
// when there is none, and the Db error when the read fails.
Note require_note(NoteContext& ctx, const std::string& id);

// Each throws commands::AppError.
Note create_note(NoteContext& ctx, const CreateNoteOptions& options);
Note save_note_content(NoteContext& ctx, const std::string& id, const std::string& content);
Note patch_note_meta(NoteContext& ctx, const std::string& id, const MetaPatch& patch);
void delete_note(NoteContext& ctx, const std::string& id);

// Runs `change` on the stored note under one hold of the db lock and saves
// it when `change` returns true, so a change stored by another thread
// between read and save cannot be lost. Nothing when the note is missing.
std::optional<Note> update_note(NoteContext& ctx, const std::string& id,
                                const std::function<bool(Note&)>& change);

void register_note_commands(commands::CommandTable& table, NoteContext& ctx);

}  // namespace quillpad::notes
