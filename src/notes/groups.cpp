#include "notes/groups.hpp"

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "notes/db_access.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "notes/schema.hpp"
#include "text/unicode_space.hpp"

namespace quillpad::notes {

using commands::AppError;
using commands::ArgSpec;
using commands::ArgType;
using commands::ArgumentError;
using commands::Json;

namespace {

Group parse_group(const nlohmann::json& g) {
    const auto require = [&](const char* key, bool ok, const char* expected) {
        if (!g.contains(key)) throw ArgumentError(std::string("missing member `") + key + "`");
        if (!ok) throw ArgumentError(std::string("member `") + key + "` must be " + expected);
    };
    require("id", g.contains("id") && g["id"].is_string(), "a string");
    require("name", g.contains("name") && g["name"].is_string(), "a string");
    require("sort", g.contains("sort") && commands::is_int64(g["sort"]), "a signed 64-bit integer");
    Group group{g["id"].get<std::string>(), g["name"].get<std::string>(), std::nullopt,
                g["sort"].get<int64_t>()};
    if (g.contains("color") && !g["color"].is_null()) {
        if (!g["color"].is_string()) throw ArgumentError("member `color` must be a string");
        group.color = g["color"].get<std::string>();
    }
    return group;
}

bool blank(const std::string& name) { return text::trim(name).empty(); }

// Longer names cannot be shown whole in a note's header or the notes list.
constexpr std::size_t kMaxGroupNameChars = 40;

std::size_t character_count(const std::string& utf8) {
    std::size_t count = 0;
    for (const unsigned char byte : utf8) count += (byte & 0xC0) != 0x80;
    return count;
}

Json list_groups_cmd(NoteContext& ctx, const nlohmann::json&) {
    return with_db(ctx, [](Database& db) {
        Json list = Json::array();
        auto stmt = db.prepare(sql::kGroupsList);
        while (stmt->step()) {
            Json g;
            g["id"] = stmt->text(0);
            g["name"] = stmt->text(1);
            g["color"] = stmt->kind(2) == Statement::Kind::Null ? Json(nullptr) : Json(stmt->text(2));
            g["sort"] = stmt->integer(3);
            list.push_back(std::move(g));
        }
        return list;
    });
}

Json upsert_group_cmd(NoteContext& ctx, const nlohmann::json& args) {
    Group group = parse_group(args.at("group"));
    if (blank(group.name)) throw AppError::other("分组名不能为空");
    if (character_count(group.name) > kMaxGroupNameChars) throw AppError::other("分组名不能超过 40 个字符");
    if (group.id.empty()) group.id = new_note_id();
    with_db(ctx, [&](Database& db) {
        auto stmt = db.prepare(sql::kGroupUpsert);
        stmt->bind(1, std::string_view(group.id)).bind(2, std::string_view(group.name));
        stmt->bind(3, group.color).bind(4, group.sort);
        stmt->run();
    });
    // Open notes show group names in their chips and menus.
    ctx.events.groups_changed(group.id);
    return nullptr;
}

Json delete_group_cmd(NoteContext& ctx, const nlohmann::json& args) {
    const auto id = commands::arg_string(args, "id");
    with_db(ctx, [&](Database& db) {
        db.prepare(sql::kGroupDelete)->bind(1, std::string_view(id)).run();
        db.prepare(sql::kGroupUnassign)->bind(1, std::string_view(id)).run();
    });
    ctx.events.groups_changed(id);
    return nullptr;
}

Json assign_note_group_cmd(NoteContext& ctx, const nlohmann::json& args) {
    MetaPatch patch;
    patch.group_id = commands::arg_optional_string(args, "groupId");
    patch.clear_group = !patch.group_id;
    patch_note_meta(ctx, commands::arg_string(args, "id"), patch);
    return nullptr;
}

void check_group(const nlohmann::json& g) { parse_group(g); }

}  // namespace

void register_group_commands(commands::CommandTable& table, NoteContext& ctx) {
    const ArgSpec id{"id", ArgType::String};
    table.add({"list_groups_cmd", {}, commands::bound_to(ctx, list_groups_cmd)});
    table.add({"upsert_group_cmd", {{"group", ArgType::Object, false, check_group}},
               commands::bound_to(ctx, upsert_group_cmd)});
    table.add({"delete_group_cmd", {id}, commands::bound_to(ctx, delete_group_cmd)});
    table.add({"assign_note_group_cmd", {id, {"groupId", ArgType::String, true}},
               commands::bound_to(ctx, assign_note_group_cmd)});
}

}  // namespace quillpad::notes
