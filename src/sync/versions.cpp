#include "sync/versions.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

#include "notes/database.hpp"
#include "notes/repository.hpp"

namespace quillpad::sync {

namespace {

const std::string kPurgedKey = "sync:gone:";
const std::string kSelectVersions =
    "SELECT notes.id, updated_at, deleted, content_hash, color, group_id, font_size, todo, pinned, kv.v "
    "FROM notes LEFT JOIN kv ON kv.k = 'sync:pushed:' || notes.id";
// A range over the key, so the primary key's index finds them.
const std::string kSelectPurged = "SELECT substr(k, 11), v FROM kv WHERE k >= 'sync:gone:' AND k < 'sync:gone;'";

std::optional<std::string> optional_text(const notes::Statement& row, int column) {
    if (row.kind(column) != notes::Statement::Kind::Text) return std::nullopt;
    return row.text(column);
}

}  // namespace

Version version_of(const notes::Note& n) {
    // A deletion wins a tie, whatever text each computer's tombstone keeps.
    if (n.deleted) return purged_version(n.updated_at);
    std::string order = "0";
    for (const std::string& part : {n.content_hash, n.color, n.group_id.value_or(""), std::to_string(n.font_size),
                                    std::string(n.todo ? "t" : "f") + (n.pinned ? "p" : "f")})
        order += part + '\n';
    return {n.updated_at, std::move(order)};
}

Version purged_version(int64_t at) { return {at, "1"}; }

bool is_newer(const Version& a, const Version& b) { return a.at != b.at ? a.at > b.at : a.order > b.order; }

int64_t parse_marker(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::string_view digits = *text;
    // from_chars takes a leading '-' but not a '+'.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || (digits.front() == '-' && digits.size() != text->size())) return 0;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

std::unordered_map<std::string, LocalVersion> local_versions(notes::Database& db) {
    std::unordered_map<std::string, LocalVersion> out;
    auto row = db.prepare(kSelectVersions);
    while (row->step()) {
        notes::Note n;
        n.updated_at = row->integer(1);
        n.deleted = row->integer(2) != 0;
        n.content_hash = row->text(3);
        n.color = row->text(4);
        n.group_id = optional_text(*row, 5);
        n.font_size = uint32_t(row->integer(6));
        n.todo = row->integer(7) != 0;
        n.pinned = row->integer(8) != 0;
        out.emplace(row->text(0), LocalVersion{version_of(n), parse_marker(optional_text(*row, 9))});
    }
    return out;
}

std::unordered_map<std::string, int64_t> purged_notes(notes::Database& db) {
    std::unordered_map<std::string, int64_t> out;
    auto row = db.prepare(kSelectPurged);
    while (row->step()) out.emplace(row->text(0), parse_marker(optional_text(*row, 1)));
    return out;
}

void remember_purged(notes::Database& db, const std::string& id, int64_t at) {
    notes::kv_put(db, kPurgedKey + id, std::to_string(at));
}

}  // namespace quillpad::sync

namespace quillpad::sync {

std::optional<Lineage> read_lineage(notes::Database& db, const std::string& id) {
    const auto text = notes::kv_get(db, kLineageKey + id);
    if (!text) return std::nullopt;
    const auto j = nlohmann::json::parse(*text, nullptr, false);
    try {
        Lineage out{{j.at("at").get<int64_t>(), j.at("hash").get<std::string>()}, std::nullopt};
        if (j.contains("baseAt")) out.base = BaseVersion{j.at("baseAt").get<int64_t>(), j.at("baseHash").get<std::string>()};
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // not written by this program: as if none
    }
}

void store_lineage(notes::Database& db, const std::string& id, const Lineage& lineage) {
    nlohmann::json j = {{"at", lineage.version.updated_at}, {"hash", lineage.version.content_hash}};
    if (lineage.base) {
        j["baseAt"] = lineage.base->updated_at;
        j["baseHash"] = lineage.base->content_hash;
    }
    notes::kv_put(db, kLineageKey + id, j.dump());
}

std::optional<BaseVersion> base_for(const std::optional<Lineage>& lineage, const notes::Note& note) {
    if (!lineage) return std::nullopt;
    if (lineage->version.updated_at == note.updated_at) return lineage->base;
    return lineage->version;
}

bool based_on(const SyncRecord& r, const notes::Note& note) {
    return r.base && r.base->updated_at == note.updated_at && r.base->content_hash == note.content_hash;
}

}  // namespace quillpad::sync
