#include "templates/template_pull.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <system_error>

#include "commands/app_error.hpp"
#include "commands/command_table.hpp"
#include "logging/best_effort.hpp"
#include "notes/db_access.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "platform/os/files.hpp"
#include "templates/template_folder.hpp"
#include "text/unicode_space.hpp"
#include "windows/note_windows.hpp"

namespace quillpad::templates {
namespace {

using commands::AppError;
using commands::Json;
using notes::Database;
using notes::Note;

const std::string kSourcePrefix = "template:";

std::filesystem::path configured_folder(TemplatesContext& ctx) {
    const std::string dir = ctx.config.lock()->templates.dir;
    const auto trimmed = text::trim(dir);
    if (trimmed.empty()) throw AppError::other("尚未配置企业模板目录");
    try {
        return platform::path_from_utf8(trimmed);
    } catch (const std::system_error&) {
        throw AppError::other("企业模板目录的名称无效");
    }
}

TemplateFolder open_folder(const std::filesystem::path& dir) {
    try {
        return list_template_folder(dir);
    } catch (const std::system_error& e) {
        throw AppError::other("读取模板目录失败: " + AppError::io(e.code()).message());
    }
}

std::optional<std::string> live_note_with_source(Database& db, const std::string& source) {
    auto stmt = db.prepare("SELECT id FROM notes WHERE source=?1 AND deleted=0 LIMIT 1");
    stmt->bind(1, std::string_view(source));
    if (!stmt->step()) return std::nullopt;
    return stmt->text(0);
}

// The font size is taken as written here, unlike on creation.
void refresh(Database& db, const std::string& id, const TemplateFile& t, int64_t now) {
    auto stmt = db.prepare(
        "UPDATE notes SET content=?2, todo=?3, color=?4, font_size=?5, content_hash=?6, "
        "updated_at=?7, device='' WHERE id=?1");
    const std::string hash = notes::content_fingerprint(t.content, t.todo);
    stmt->bind(1, std::string_view(id)).bind(2, std::string_view(t.content)).bind(3, int64_t{t.todo});
    stmt->bind(4, std::string_view(t.color)).bind(5, int64_t{t.font_size}).bind(6, std::string_view(hash));
    stmt->bind(7, now).run();
}

Note new_template_note(const TemplateFile& t, int64_t now) {
    Note n;
    n.id = notes::new_note_id();
    n.content = t.content;
    n.todo = t.todo;
    n.color = t.color;
    n.font_size = std::clamp<uint32_t>(t.font_size, 11, 32);
    n.content_hash = notes::content_fingerprint(t.content, t.todo);
    n.source = kSourcePrefix + t.name;
    n.readonly = true;
    n.opacity = 0.98;
    n.width = 300;
    n.height = 340;
    n.created_at = n.updated_at = now;
    return n;
}

// Down the right side of the primary monitor, 26 px apart per note this
// pull created; nothing when no monitor is known.
std::optional<std::pair<double, double>> cascade_place(platform::Shell& shell, int earlier) {
    std::optional<platform::MonitorInfo> monitor;
    logging::best_effort("templates", "query the primary monitor",
                         [&] { monitor = shell.primary_monitor(); });
    if (!monitor) return std::nullopt;
    const double width = monitor->width / monitor->scale;
    const double height = monitor->height / monitor->scale;
    const double step = 26.0 * earlier;
    return std::pair{width - 340 - step, std::fmod(step, std::max(height - 500, 50.0)) + 100};
}

void place_and_open(TemplatesContext& ctx, Note note, int earlier) {
    if (const auto at = cascade_place(ctx.windows.shell, earlier)) {
        std::tie(note.x, note.y) = *at;
        notes::update_note(ctx.windows.notes, note.id, [&](Note& stored) {
            std::tie(stored.x, stored.y) = *at;
            return true;
        });
    }
    logging::best_effort("templates", "open a template note",
                         [&] { windows::ensure_note_window(ctx.windows, note); });
}

void apply(TemplatesContext& ctx, const TemplateFile& t, PullCounts& counts) {
    const int64_t now = ctx.windows.notes.now();
    std::optional<Note> created;
    const auto existing = notes::with_db(ctx.windows.notes, [&](Database& db) {
        auto id = live_note_with_source(db, kSourcePrefix + t.name);
        if (id) {
            refresh(db, *id, t, now);
        } else {
            created = new_template_note(t, now);
            notes::insert_note(db, *created);
        }
        return id;
    });
    if (existing) {
        ctx.changed(*existing);
        ++counts.updated;
    } else {
        place_and_open(ctx, *created, counts.created);
        ++counts.created;
    }
}

Json templates_status(TemplatesContext& ctx) {
    const std::string dir = ctx.config.lock()->templates.dir;
    int64_t pushed = 0;
    logging::best_effort("templates", "count template notes", [&] {
        auto db = ctx.windows.notes.db.lock();
        auto stmt = (*db)->prepare(
            "SELECT COUNT(*) FROM notes WHERE deleted=0 AND source LIKE 'template:%'");
        if (stmt->step()) pushed = stmt->integer(0);
    });
    return {{"dir", dir}, {"pushedCount", pushed}};
}

}  // namespace

PullCounts pull_templates(TemplatesContext& ctx) {
    const TemplateFolder folder = open_folder(configured_folder(ctx));
    PullCounts counts;
    for (const auto& name : folder.names) {
        if (!is_template_name(name)) continue;
        if (const auto t = read_template(folder, name)) apply(ctx, *t, counts);
    }
    return counts;
}

void register_template_commands(commands::CommandTable& table, TemplatesContext& ctx) {
    table.add({"templates_pull_cmd", {}, [&ctx](const nlohmann::json&) -> Json {
                   const PullCounts counts = pull_templates(ctx);
                   return Json::array({counts.created, counts.updated});
               }});
    table.add({"templates_status_cmd", {}, [&ctx](const nlohmann::json&) -> Json {
                   return templates_status(ctx);
               }});
}

}  // namespace quillpad::templates
