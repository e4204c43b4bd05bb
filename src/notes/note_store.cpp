#include "notes/note_store.hpp"

#include <algorithm>
#include <limits>

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "logging/best_effort.hpp"
#include "notes/db_access.hpp"
#include "notes/repository.hpp"

namespace quillpad::notes {

using commands::AppError;
using commands::ArgumentError;

const std::string kWelcomeText =
    "欢迎使用Tacklo Quillpad！\n"
    "\n"
    "· 直接输入即可记录\n"
    "· 拖到屏幕边缘可收起为细条\n"
    "· 点击 ☑ 可切换待办清单模式\n"
    "· 右上角 🔔 可设置到期提醒\n"
    "· 双击托盘图标随时新建\n"
    "\n"
    "在设置中可开启多设备同步与自动启动。";

namespace {

const std::string kNotFound = kNoteNotFound;
const std::string kReadOnly = "企业下发便签为只读，不能修改";

// A member that is missing or null is absent; any other wrong type is refused.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    return (found == object.end() || found->is_null()) ? nullptr : &*found;
}

[[noreturn]] void wrong_type(const char* key, const char* expected) {
    throw ArgumentError(std::string("member `") + key + "` must be " + expected);
}

std::optional<std::string> string_member(const nlohmann::json& o, const char* key) {
    const auto* v = member(o, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrong_type(key, "a string");
    return v->get<std::string>();
}

std::optional<bool> bool_member(const nlohmann::json& o, const char* key) {
    const auto* v = member(o, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrong_type(key, "a boolean");
    return v->get<bool>();
}

std::optional<double> number_member(const nlohmann::json& o, const char* key) {
    const auto* v = member(o, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) wrong_type(key, "a number");
    return v->get<double>();
}

std::optional<uint32_t> u32_member(const nlohmann::json& o, const char* key) {
    const auto* v = member(o, key);
    if (!v) return std::nullopt;
    const bool non_negative =
        v->is_number_unsigned() || (v->is_number_integer() && v->get<int64_t>() >= 0);
    if (!non_negative || v->get<uint64_t>() > std::numeric_limits<uint32_t>::max())
        wrong_type(key, "a non-negative integer");
    return static_cast<uint32_t>(v->get<uint64_t>());
}

// Placement: 28 px right of and below the newest positioned note, wrapping
// back to 120 past x 1600 or y 800.
std::pair<double, double> cascade_position(Database& db, const CreateNoteOptions& options) {
    double cx = 148, cy = 148;
    logging::best_effort("notes", "find the newest placed note", [&] {
        const auto live = list_live_notes(db);
        const auto last = std::find_if(live.rbegin(), live.rend(),
                                       [](const Note& n) { return n.x && n.y; });
        if (last != live.rend()) {
            cx = *last->x + 28;
            cy = *last->y + 28 > 800 ? 120 : *last->y + 28;
        }
    });
    const double x = options.at_x ? *options.at_x : (cx > 1600 ? 120 : cx);
    const double y = options.at_y ? *options.at_y : cy;
    return {x, y};
}

Note build_new_note(NoteContext& ctx, const CreateNoteOptions& o, std::pair<double, double> at) {
    const NewNoteDefaults defaults = ctx.defaults();
    Note n;
    n.id = new_note_id();
    n.content = o.content.value_or("");
    n.color = o.color.value_or(defaults.color);
    n.font_size = defaults.font_size;
    n.opacity = defaults.opacity;
    n.pinned = defaults.on_top;
    n.x = at.first;
    n.y = at.second;
    n.width = 300;
    n.height = 340;
    n.todo = o.todo.value_or(false);
    n.group_id = o.group_id;
    n.readonly = o.readonly.value_or(false);
    n.source = o.source;
    n.device = ctx.device_name();
    n.created_at = n.updated_at = ctx.now();
    n.content_hash = content_fingerprint(n.content, n.todo);
    return n;
}

// A user edit: refused for missing and read-only notes, stamped with the
// time and this device, saved under one hold of the db lock.
Note edit_note(NoteContext& ctx, const std::string& id,
               const std::function<void(Note&, Database&)>& change) {
    return with_db(ctx, [&](Database& db) {
        auto note = get_note(db, id);
        if (!note) throw AppError::other(kNotFound);
        if (note->readonly) throw AppError::other(kReadOnly);
        change(*note, db);
        note->updated_at = ctx.now();
        note->device = ctx.device_name();
        save_note(db, *note);
        return *note;
    });
}

// The fingerprint describes the text; an encrypted note's is keyed.
void apply_patch(NoteContext& ctx, Database& db, Note& n, const MetaPatch& p) {
    if (p.color) n.color = *p.color;
    if (p.font_size) n.font_size = std::clamp<uint32_t>(*p.font_size, 11, 32);
    if (p.opacity) n.opacity = std::clamp(*p.opacity, 0.3, 1.0);
    if (p.pinned) n.pinned = *p.pinned;
    if (p.todo) {
        n.todo = *p.todo;
        n.content_hash = n.encrypted ? ctx.cipher.fingerprint(db, n) : content_fingerprint(n.content, n.todo);
    }
    if (p.group_id) n.group_id = p.group_id;
    if (p.clear_group) n.group_id.reset();
}

void require_text_that_fits(const std::string& content) {
    if (content.size() > kMaxNoteTextBytes) throw AppError::other(kNoteTooLong);
}

}  // namespace

CreateNoteOptions parse_create_options(const nlohmann::json& o) {
    CreateNoteOptions options;
    options.at_x = number_member(o, "atX");
    options.at_y = number_member(o, "atY");
    options.todo = bool_member(o, "todo");
    options.color = string_member(o, "color");
    options.source = string_member(o, "source");
    options.content = string_member(o, "content");
    options.group_id = string_member(o, "groupId");
    options.readonly = bool_member(o, "readonly");
    return options;
}

MetaPatch parse_meta_patch(const nlohmann::json& p) {
    MetaPatch patch;
    patch.color = string_member(p, "color");
    patch.font_size = u32_member(p, "fontSize");
    patch.opacity = number_member(p, "opacity");
    patch.pinned = bool_member(p, "pinned");
    patch.todo = bool_member(p, "todo");
    patch.group_id = string_member(p, "groupId");
    return patch;
}

Note require_note(NoteContext& ctx, const std::string& id) {
    auto note = with_db(ctx, [&](Database& db) { return get_note(db, id); });
    if (!note) throw AppError::other(kNotFound);
    return *note;
}

std::optional<Note> update_note(NoteContext& ctx, const std::string& id,
                                const std::function<bool(Note&)>& change) {
    return with_db(ctx, [&](Database& db) -> std::optional<Note> {
        auto note = get_note(db, id);
        if (note && change(*note)) save_note(db, *note);
        return note;
    });
}

Note create_note(NoteContext& ctx, const CreateNoteOptions& options) {
    if (options.content) require_text_that_fits(*options.content);
    const Note note = with_db(ctx, [&](Database& db) {
        Note n = build_new_note(ctx, options, cascade_position(db, options));
        insert_note(db, n);
        return n;
    });
    ctx.events.created(note);
    return note;
}

Note save_note_content(NoteContext& ctx, const std::string& id, const std::string& content) {
    require_text_that_fits(content);
    const Note saved = edit_note(ctx, id, [&](Note& n, Database& db) {
        n.content = content;
        n.content_hash = content_fingerprint(n.content, n.todo);
        if (n.encrypted) ctx.cipher.seal_content(db, n);
    });
    ctx.events.content_saved(id);
    return saved;
}

Note patch_note_meta(NoteContext& ctx, const std::string& id, const MetaPatch& patch) {
    const Note saved = edit_note(ctx, id, [&](Note& n, Database& db) { apply_patch(ctx, db, n, patch); });
    ctx.events.meta_patched(saved);
    return saved;
}

void delete_note(NoteContext& ctx, const std::string& id) {
    with_db(ctx, [&](Database& db) {
        auto n = get_note(db, id);
        if (!n) throw AppError::other(kNotFound);
        n->deleted = true;
        n->collapsed = false;
        n->edge.reset();
        n->updated_at = ctx.now();
        n->device = ctx.device_name();
        save_note(db, *n);
    });
    ctx.events.deleted(id);
}

}  // namespace quillpad::notes
