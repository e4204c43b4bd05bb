#include "sync/sync_record.hpp"

#include <array>
#include <limits>

#include "text/base64.hpp"
#include "text/strict_json.hpp"

namespace quillpad::sync {

namespace {

using Json = nlohmann::json;
using notes::Note;

// Thrown inside the reader when a member is missing or mistyped.
struct Rejected {};

const Json* member(const Json& value, size_t index, const char* key) {
    if (value.is_array()) return index < value.size() ? &value[index] : nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

const Json& required(const Json* v) {
    if (!v) throw Rejected{};
    return *v;
}

bool is_absent(const Json* v) { return !v || v->is_null(); }

std::string read_string(const Json* v) {
    if (!required(v).is_string()) throw Rejected{};
    return v->get<std::string>();
}

bool read_bool(const Json* v) {
    if (!required(v).is_boolean()) throw Rejected{};
    return v->get<bool>();
}

double read_number(const Json* v) {
    if (!required(v).is_number()) throw Rejected{};
    return v->get<double>();
}

int64_t read_int64(const Json* v) {
    const Json& j = required(v);
    if (j.is_number_integer() && !j.is_number_unsigned()) return j.get<int64_t>();
    if (j.is_number_unsigned() && j.get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
        return int64_t(j.get<uint64_t>());
    throw Rejected{};
}

uint32_t read_uint32(const Json* v) {
    const int64_t n = read_int64(v);
    if (n < 0 || n > int64_t(std::numeric_limits<uint32_t>::max())) throw Rejected{};
    return uint32_t(n);
}

std::optional<std::string> optional_string(const Json* v) {
    if (is_absent(v)) return std::nullopt;
    return read_string(v);
}

std::optional<double> optional_number(const Json* v) {
    if (is_absent(v)) return std::nullopt;
    return read_number(v);
}

std::optional<int64_t> optional_int64(const Json* v) {
    if (is_absent(v)) return std::nullopt;
    return read_int64(v);
}

// Member order of the file, shared by writing and reading.
constexpr std::array<const char*, 30> kKeys = {
    "id",        "content",  "cipher",    "color",       "fontSize",  "opacity",
    "pinned",    "x",        "y",         "width",       "height",    "ox",
    "oy",        "ow",       "oh",        "collapsed",   "edge",      "todo",
    "remindAt",  "remindFired", "groupId", "encrypted",  "readonly",  "source",
    "deleted",   "deviceId", "device",    "contentHash", "createdAt", "updatedAt"};

// Both base members or neither; a mistyped one rejects the record as any
// other member does.
std::optional<BaseVersion> read_base(const Json& v) {
    const auto at = optional_int64(member(v, 30, "baseAt"));
    const auto hash = optional_string(member(v, 31, "baseHash"));
    if (!at || !hash) return std::nullopt;
    return BaseVersion{*at, *hash};
}

SyncRecord read_members(const Json& v) {
    auto m = [&v](size_t i) { return member(v, i, kKeys[i]); };
    SyncRecord r;
    Note& n = r.note;
    n.id = read_string(m(0));
    n.content = read_string(m(1));
    r.cipher = optional_string(m(2));
    n.color = read_string(m(3));
    n.font_size = read_uint32(m(4));
    n.opacity = read_number(m(5));
    n.pinned = read_bool(m(6));
    std::optional<double>* places[] = {&n.x, &n.y, &n.width, &n.height,
                                       &n.ox, &n.oy, &n.ow, &n.oh};
    for (size_t i = 0; i < 8; ++i) *places[i] = optional_number(m(7 + i));
    n.collapsed = read_bool(m(15));
    n.edge = optional_string(m(16));
    n.todo = read_bool(m(17));
    n.remind_at = optional_int64(m(18));
    n.remind_fired = read_bool(m(19));
    n.group_id = optional_string(m(20));
    n.encrypted = read_bool(m(21));
    n.readonly = read_bool(m(22));
    n.source = optional_string(m(23));
    n.deleted = read_bool(m(24));
    r.device_id = read_string(m(25));
    n.device = read_string(m(26));
    n.content_hash = read_string(m(27));
    n.created_at = read_int64(m(28));
    n.updated_at = read_int64(m(29));
    r.base = read_base(v);
    return r;
}

template <class T>
nlohmann::ordered_json or_null(const std::optional<T>& value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

bool is_safe_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                        (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::string serialize_record(const SyncRecord& r) {
    const Note& n = r.note;
    const nlohmann::ordered_json values[30] = {
        n.id, n.content, or_null(r.cipher), n.color, n.font_size, n.opacity, n.pinned,
        or_null(n.x), or_null(n.y), or_null(n.width), or_null(n.height),
        or_null(n.ox), or_null(n.oy), or_null(n.ow), or_null(n.oh),
        n.collapsed, or_null(n.edge), n.todo, or_null(n.remind_at), n.remind_fired,
        or_null(n.group_id), n.encrypted, n.readonly, or_null(n.source), n.deleted,
        r.device_id, n.device, n.content_hash, n.created_at, n.updated_at};
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    for (size_t i = 0; i < kKeys.size(); ++i) out[kKeys[i]] = values[i];
    if (r.base) {
        out["baseAt"] = r.base->updated_at;
        out["baseHash"] = r.base->content_hash;
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<SyncRecord> parse_record(std::string_view text) {
    try {
        const Json value = text::parse_json_rejecting_duplicates(text);
        if (!value.is_object() && !value.is_array()) return std::nullopt;
        if (value.is_array() && value.size() != kKeys.size() && value.size() != kKeys.size() + 2)
            return std::nullopt;
        SyncRecord record = read_members(value);
        if (!is_safe_id(record.note.id)) return std::nullopt;
        return record;
    } catch (const text::JsonSyntaxError&) {
    } catch (const Rejected&) {
    }
    return std::nullopt;
}

std::string encode_base64(const std::vector<uint8_t>& bytes) { return text::base64_encode(bytes); }

std::optional<std::vector<uint8_t>> decode_base64(std::string_view text) {
    auto out = text::base64_decode(text);
    // "QR==" decodes as "QQ==" does; only the spelling we write is taken.
    if (!out || encode_base64(*out) != text) return std::nullopt;
    return out;
}

}  // namespace quillpad::sync
