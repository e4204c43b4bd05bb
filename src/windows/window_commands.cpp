#include "windows/window_commands.hpp"

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "windows/edge_docking.hpp"
#include "windows/note_windows.hpp"
#include "windows/shell_requests.hpp"
#include "windows/window_context.hpp"

namespace quillpad::windows {

using commands::AppError;
using commands::ArgType;
using commands::Json;

namespace {

Json note_ready_cmd(WindowContext& ctx, const nlohmann::json& args) {
    const auto id = commands::arg_string(args, "id");
    const auto label = note_label(id);
    if (!window_exists(ctx.shell, label)) return nullptr;
    std::optional<notes::Note> note;
    drop_failure("read note " + id, [&] { note = notes::get_note(**ctx.notes.db.lock(), id); });
    if (note) drop_failure(std::string("set always on top ") + label, [&] { ctx.shell.set_always_on_top(label, note->pinned); });
    // A page that woke takes the picture's place; it takes no focus of its own.
    const bool woke = ctx.sleep->state_of(label) == Sleep::Waking;
    drop_failure(std::string("show ") + label, [&] { ctx.shell.show(label); });
    if (!woke) drop_failure(std::string("set focus ") + label, [&] { ctx.shell.set_focus(label); });
    return nullptr;
}

Json open_note_cmd(WindowContext& ctx, const nlohmann::json& args) {
    open_note(ctx, commands::arg_string(args, "id"));
    return nullptr;
}

Json id_command(void (*body)(WindowContext&, const std::string&), WindowContext& ctx,
                const nlohmann::json& args) {
    body(ctx, commands::arg_string(args, "id"));
    return nullptr;
}

}  // namespace

void open_note(WindowContext& ctx, const std::string& id) {
    const auto note = notes::require_note(ctx.notes, id);
    if (note.deleted) throw AppError::other("便签已删除");
    if (ensure_note_window(ctx, note)) return;  // shown once its page is ready
    wake_note(ctx, id);
    const auto label = note_label(id);
    drop_failure(std::string("show ") + label, [&] { ctx.shell.show(label); });
    drop_failure(std::string("unminimize ") + label, [&] { ctx.shell.unminimize(label); });
    drop_failure(std::string("set focus ") + label, [&] { ctx.shell.set_focus(label); });
}

void show_all_notes(WindowContext& ctx) {
    std::vector<notes::Note> live;
    drop_failure("list notes", [&] { live = notes::list_live_notes(**ctx.notes.db.lock()); });
    for (const auto& note : live) {
        const auto label = note_label(note.id);
        bool created = false;
        drop_failure("open " + label, [&] { created = ensure_note_window(ctx, note); });
        if (created) continue;
        wake_note(ctx, note.id);
        drop_failure(std::string("show ") + label, [&] { ctx.shell.show(label); });
        drop_failure(std::string("unminimize ") + label, [&] { ctx.shell.unminimize(label); });
    }
}

void hide_all_notes(WindowContext& ctx) {
    std::vector<std::string> labels;
    drop_failure("list windows", [&] { labels = ctx.shell.window_labels(); });
    for (const auto& label : labels)
        if (note_id_of(label)) drop_failure(std::string("hide ") + label, [&] { ctx.shell.hide(label); });
}

void register_window_commands(commands::CommandTable& table, WindowContext& ctx) {
    const commands::ArgSpec id{"id", ArgType::String};
    table.add({"note_ready_cmd", {id}, commands::bound_to(ctx, note_ready_cmd)});
    table.add({"open_note_cmd", {id}, commands::bound_to(ctx, open_note_cmd)});
    table.add({"show_all_notes_cmd", {}, [&ctx](const nlohmann::json&) -> Json {
                   show_all_notes(ctx);
                   return nullptr;
               }});
    table.add({"hide_all_notes_cmd", {}, [&ctx](const nlohmann::json&) -> Json {
                   hide_all_notes(ctx);
                   return nullptr;
               }});
    table.add({"expand_note_cmd", {id}, [&ctx](const nlohmann::json& args) {
                   return id_command(expand_note, ctx, args);
               }});
    table.add({"recollapse_note_cmd", {id}, [&ctx](const nlohmann::json& args) {
                   return id_command(recollapse_note, ctx, args);
               }});
}

}  // namespace quillpad::windows
