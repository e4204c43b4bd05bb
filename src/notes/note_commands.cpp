#include "app/app_context.hpp"
#include "commands/app_error.hpp"
#include "notes/db_access.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "vault/note_view.hpp"

namespace quillpad::notes {

using commands::ArgSpec;
using commands::ArgType;
using commands::Json;

namespace {

Json get_note_cmd(app::AppContext& ctx, const nlohmann::json& args) {
    return to_json(vault::for_page(ctx, require_note(ctx, commands::arg_string(args, "id"))));
}

Json list_notes_cmd(app::AppContext& ctx, const nlohmann::json&) {
    auto notes = with_db(ctx, [](Database& db) { return list_live_notes(db); });
    Json list = Json::array();
    for (auto& note : notes) list.push_back(to_json(vault::for_page(ctx, std::move(note))));
    return list;
}

void check_create_options(const nlohmann::json& opts) { parse_create_options(opts); }
void check_meta_patch(const nlohmann::json& patch) { parse_meta_patch(patch); }

const ArgSpec kId{"id", ArgType::String};

}  // namespace

void register_note_commands(commands::CommandTable& table) {
    table.add({"create_note_cmd",
               {{"opts", ArgType::Object, false, check_create_options}},
               [](app::AppContext& ctx, const nlohmann::json& args) -> Json {
                   return to_json(create_note(ctx, parse_create_options(args.at("opts"))));
               }});
    table.add({"get_note_cmd", {kId}, get_note_cmd});
    table.add({"list_notes_cmd", {}, list_notes_cmd});
    table.add({"save_note_content_cmd",
               {kId, {"content", ArgType::String}},
               [](app::AppContext& ctx, const nlohmann::json& args) -> Json {
                   return to_json(save_note_content(ctx, commands::arg_string(args, "id"),
                                                    commands::arg_string(args, "content")));
               }});
    table.add({"patch_note_meta_cmd",
               {kId, {"patch", ArgType::Object, false, check_meta_patch}},
               [](app::AppContext& ctx, const nlohmann::json& args) -> Json {
                   return to_json(patch_note_meta(ctx, commands::arg_string(args, "id"),
                                                  parse_meta_patch(args.at("patch"))));
               }});
    table.add({"delete_note_cmd", {kId}, [](app::AppContext& ctx, const nlohmann::json& args) {
                   delete_note(ctx, commands::arg_string(args, "id"));
                   return Json(nullptr);
               }});
}

}  // namespace quillpad::notes
