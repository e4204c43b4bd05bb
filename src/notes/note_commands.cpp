/*
 * Connects note commands to the note operations: handlers take arguments from the JSON, call the
 * operation and convert its result back. The get and list commands pass notes through the cipher's
 * for_page before conversion, while create, save and patch convert the note their operation
 * returns. Create options and metadata patches are parsed once as a registered check and again
 * when the command runs.
 */
#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "notes/db_access.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"

namespace quillpad::notes {

using commands::ArgSpec;
using commands::ArgType;
using commands::Json;

namespace {

Json get_note_cmd(NoteContext& ctx, const nlohmann::json& args) {
    return to_json(ctx.cipher.for_page(require_note(ctx, commands::arg_string(args, "id"))));
}

Json list_notes_cmd(NoteContext& ctx) {
    // The notes are copied out under the database lock, which is released before the loop calls
    // for_page on them.
    auto notes = with_db(ctx, [](Database& db) { return list_live_notes(db); });
    Json list = Json::array();
    for (auto& note : notes) list.push_back(to_json(ctx.cipher.for_page(std::move(note))));
    return list;
}

// Run for the exception a malformed object raises; the parsed options are dropped and built again
// by the handler.
void check_create_options(const nlohmann::json& opts) { parse_create_options(opts); }
void check_meta_patch(const nlohmann::json& patch) { parse_meta_patch(patch); }

const ArgSpec kId{"id", ArgType::String};

}  // namespace

// The lambdas capture ctx by reference, so the context must outlive the table's use of these
// commands.
void register_note_commands(commands::CommandTable& table, NoteContext& ctx) {
    table.add({"create_note_cmd",
               {{"opts", ArgType::Object, false, check_create_options}},
               [&ctx](const nlohmann::json& args) -> Json {
                   return to_json(create_note(ctx, parse_create_options(args.at("opts"))));
               }});
    table.add({"get_note_cmd", {kId}, commands::bound_to(ctx, get_note_cmd)});
    table.add({"list_notes_cmd", {}, [&ctx](const nlohmann::json&) { return list_notes_cmd(ctx); }});
    table.add({"save_note_content_cmd",
               {kId, {"content", ArgType::String}},
               [&ctx](const nlohmann::json& args) -> Json {
                   return to_json(save_note_content(ctx, commands::arg_string(args, "id"),
                                                    commands::arg_string(args, "content")));
               }});
    table.add({"patch_note_meta_cmd",
               {kId, {"patch", ArgType::Object, false, check_meta_patch}},
               [&ctx](const nlohmann::json& args) -> Json {
                   return to_json(patch_note_meta(ctx, commands::arg_string(args, "id"),
                                                  parse_meta_patch(args.at("patch"))));
               }});
    table.add({"delete_note_cmd", {kId}, [&ctx](const nlohmann::json& args) {
                   delete_note(ctx, commands::arg_string(args, "id"));
                   // The explicit Json makes the lambda return a JSON null instead of a bare
                   // nullptr.
                   return Json(nullptr);
               }});
}

}  // namespace quillpad::notes
