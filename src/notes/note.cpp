/*
 * Converts a Note from a database row, into statement parameters and into JSON. Reading goes
 * through RowReader, which checks each value's storage class and throws DbError instead of letting
 * SQLite convert it. Insert and update share bind_body and differ only in whether created_at takes
 * a parameter. Columns are matched by position, so the SQL column list, the names below, the read
 * indices and the bind order must change together.
 */
#include "notes/note.hpp"

#include <array>

#include "notes/database.hpp"

namespace quillpad::notes {

namespace {

// Indexed by result column and used for error text: entry 17 is "remind_at", which read_note_row
// reads at index 17.
constexpr std::array<const char*, 28> kColumnNames = {
    "id",       "content",   "color",     "font_size",    "opacity",  "pinned",   "x",
    "y",        "width",     "height",    "ox",           "oy",       "ow",       "oh",
    "collapsed", "edge",     "todo",      "remind_at",    "remind_fired", "group_id", "encrypted",
    "readonly", "source",    "deleted",   "device",       "content_hash", "created_at", "updated_at"};

const char* kind_name(Statement::Kind kind) {
    switch (kind) {
        case Statement::Kind::Integer: return "Integer";
        case Statement::Kind::Real: return "Real";
        case Statement::Kind::Text: return "Text";
        case Statement::Kind::Blob: return "Blob";
        case Statement::Kind::Null: return "Null";
    }
    return "Unknown";
}

// Reads one column by the field's rules, failing on a storage class the
// field cannot take rather than guessing a value.
class RowReader {
public:
    explicit RowReader(const Statement& row) : row_(row) {}

    std::string text(int col) const {
        expect(col, Statement::Kind::Text);
        return row_.text(col);
    }
    std::optional<std::string> optional_text(int col) const {
        // NULL is the only addition; other storage classes meet the same check as a required
        // field.
        if (row_.kind(col) == Statement::Kind::Null) return std::nullopt;
        return text(col);
    }
    int64_t integer(int col) const {
        expect(col, Statement::Kind::Integer);
        return row_.integer(col);
    }
    std::optional<int64_t> optional_integer(int col) const {
        if (row_.kind(col) == Statement::Kind::Null) return std::nullopt;
        return integer(col);
    }
    // Any nonzero integer counts as true; NULL throws rather than reading as false.
    bool flag(int col) const { return integer(col) != 0; }
    double number(int col) const {
        const auto kind = row_.kind(col);
        // SQLite can hold a whole number as INTEGER, so a stored 1 is accepted as 1.0. Text, blobs
        // and NULL still fail the check below.
        if (kind == Statement::Kind::Integer) return static_cast<double>(row_.integer(col));
        expect(col, Statement::Kind::Real);
        return row_.real(col);
    }
    std::optional<double> optional_number(int col) const {
        if (row_.kind(col) == Statement::Kind::Null) return std::nullopt;
        return number(col);
    }

private:
    // Must run before the value is fetched, because SQLite's getters convert silently: the text
    // "abc" would read as integer 0. A NULL in column 1 gives "Invalid column type Null at index:
    // 1, name: content".
    void expect(int col, Statement::Kind wanted) const {
        const auto actual = row_.kind(col);
        if (actual != wanted) {
            throw DbError(std::string("Invalid column type ") + kind_name(actual) +
                          " at index: " + std::to_string(col) + ", name: " + kColumnNames[col]);
        }
    }
    // Borrowed, so a reader must not outlive the statement it reads.
    const Statement& row_;
};

template <class T>
nlohmann::ordered_json optional_json(const std::optional<T>& value) {
    // An absent value becomes an explicit null, so the member is present in every note's JSON.
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
}

}  // namespace

nlohmann::ordered_json to_json(const Note& n) {
    // ordered_json keeps insertion order, so the order of these assignments is the order pages
    // receive.
    nlohmann::ordered_json j;
    j["id"] = n.id;
    j["content"] = n.content;
    j["color"] = n.color;
    j["fontSize"] = n.font_size;
    j["opacity"] = n.opacity;
    j["pinned"] = n.pinned;
    j["x"] = optional_json(n.x);
    j["y"] = optional_json(n.y);
    j["width"] = optional_json(n.width);
    j["height"] = optional_json(n.height);
    j["ox"] = optional_json(n.ox);
    j["oy"] = optional_json(n.oy);
    j["ow"] = optional_json(n.ow);
    j["oh"] = optional_json(n.oh);
    j["collapsed"] = n.collapsed;
    j["edge"] = optional_json(n.edge);
    j["todo"] = n.todo;
    j["remindAt"] = optional_json(n.remind_at);
    j["remindFired"] = n.remind_fired;
    j["groupId"] = optional_json(n.group_id);
    j["encrypted"] = n.encrypted;
    j["readonly"] = n.readonly;
    j["source"] = optional_json(n.source);
    j["deleted"] = n.deleted;
    j["device"] = n.device;
    j["contentHash"] = n.content_hash;
    j["createdAt"] = n.created_at;
    j["updatedAt"] = n.updated_at;
    // Has no column: read_note_row leaves it false, and it is true only if set after loading.
    j["locked"] = n.locked;
    return j;
}

// Call only after step() has returned true. Values are copied out, so the Note stays valid once
// the statement moves on or is reset.
Note read_note_row(const Statement& row) {
    const RowReader r(row);
    Note n;
    n.id = r.text(0);
    n.content = r.text(1);
    n.color = r.text(2);
    n.font_size = static_cast<uint32_t>(r.integer(3));
    n.opacity = r.number(4);
    n.pinned = r.flag(5);
    n.x = r.optional_number(6);
    n.y = r.optional_number(7);
    n.width = r.optional_number(8);
    n.height = r.optional_number(9);
    n.ox = r.optional_number(10);
    n.oy = r.optional_number(11);
    n.ow = r.optional_number(12);
    n.oh = r.optional_number(13);
    n.collapsed = r.flag(14);
    n.edge = r.optional_text(15);
    n.todo = r.flag(16);
    n.remind_at = r.optional_integer(17);
    n.remind_fired = r.flag(18);
    n.group_id = r.optional_text(19);
    n.encrypted = r.flag(20);
    n.readonly = r.flag(21);
    n.source = r.optional_text(22);
    n.deleted = r.flag(23);
    n.device = r.text(24);
    n.content_hash = r.text(25);
    n.created_at = r.integer(26);
    n.updated_at = r.integer(27);
    return n;
}

namespace {

// Binds the columns from content to updated_at (minus created_at) starting at
// parameter `first`; insert and update share this order.
int bind_body(Statement& s, const Note& n, int first, bool with_created_at) {
    // The running index ties parameter numbers to the order of the calls below, so a new field
    // must be bound at its place in the SQL. With first = 2, content is ?2 and collapsed is ?15;
    // updated_at is ?28 with created_at and ?27 without.
    int i = first;
    s.bind(i++, std::string_view(n.content));
    s.bind(i++, std::string_view(n.color));
    // The cast picks the int64_t overload; a uint32_t or bool would be ambiguous between int64_t
    // and double.
    s.bind(i++, static_cast<int64_t>(n.font_size));
    s.bind(i++, n.opacity);
    s.bind(i++, static_cast<int64_t>(n.pinned));
    // Pointers avoid copying the optionals. With first = 2 these take ?7 to ?14 in the listed
    // order, and an empty one is bound as NULL.
    for (const auto* v : {&n.x, &n.y, &n.width, &n.height, &n.ox, &n.oy, &n.ow, &n.oh})
        s.bind(i++, *v);
    s.bind(i++, static_cast<int64_t>(n.collapsed));
    s.bind(i++, n.edge);
    s.bind(i++, static_cast<int64_t>(n.todo));
    s.bind(i++, n.remind_at);
    s.bind(i++, static_cast<int64_t>(n.remind_fired));
    s.bind(i++, n.group_id);
    s.bind(i++, static_cast<int64_t>(n.encrypted));
    s.bind(i++, static_cast<int64_t>(n.readonly));
    s.bind(i++, n.source);
    s.bind(i++, static_cast<int64_t>(n.deleted));
    s.bind(i++, std::string_view(n.device));
    s.bind(i++, std::string_view(n.content_hash));
    if (with_created_at) s.bind(i++, n.created_at);
    s.bind(i++, n.updated_at);
    return i;
}

}  // namespace

void bind_note_for_insert(Statement& stmt, const Note& note) {
    stmt.bind(1, std::string_view(note.id));
    bind_body(stmt, note, 2, true);
}

void bind_note_for_update(Statement& stmt, const Note& note) {
    stmt.bind(1, std::string_view(note.id));
    bind_body(stmt, note, 2, false);
}

}  // namespace quillpad::notes
