#include "notes/repository.hpp"


#include <chrono>
#include <stdexcept>

#include "crypto/crypto.hpp"
#include "logging/best_effort.hpp"
#include "notes/schema.hpp"
#include "notes/search_index.hpp"
#include "text/unicode_space.hpp"

namespace quillpad::notes {

std::unique_ptr<Database> open_database(const std::filesystem::path& path) {
    auto db = Database::open(path);
    // A medium that refuses WAL still works in its old journal mode.
    logging::best_effort("notes", "apply the pragmas", [&] { db->exec(sql::kPragmas); });
    db->exec(sql::kSchema);
    // A REPLACE that removes a row runs the delete trigger, so the search
    // index forgets the text of the row it replaced.
    db->exec("PRAGMA recursive_triggers=ON;");
    // Deleted and overwritten text is zeroed in the file, not only unlinked:
    // the text of a note that is encrypted later must not stay readable.
    db->exec("PRAGMA secure_delete=ON;");
    ensure_search_index(*db);
    return db;
}

std::vector<Note> read_notes(Statement& stmt) {
    std::vector<Note> notes;
    while (stmt.step()) notes.push_back(read_note_row(stmt));
    return notes;
}

std::optional<Note> get_note(Database& db, const std::string& id) {
    auto stmt = db.prepare(sql::kSelectById);
    stmt->bind(1, std::string_view(id));
    std::optional<Note> found;
    while (stmt->step()) found = read_note_row(*stmt);
    return found;
}

std::vector<Note> list_live_notes(Database& db) { return read_notes(*db.prepare(sql::kSelectLive)); }

std::vector<Note> list_all_notes(Database& db) { return read_notes(*db.prepare(sql::kSelectAll)); }

void insert_note(Database& db, const Note& note) {
    auto stmt = db.prepare(sql::kInsert);
    bind_note_for_insert(*stmt, note);
    stmt->run();
}

void save_note(Database& db, const Note& note) {
    auto stmt = db.prepare(sql::kUpdate);
    bind_note_for_update(*stmt, note);
    stmt->run();
}

std::optional<std::string> kv_get(Database& db, const std::string& key) {
    std::optional<std::string> value;
    logging::best_effort("notes", "read kv " + key, [&] {
        auto stmt = db.prepare(sql::kKvGet);
        stmt->bind(1, std::string_view(key));
        if (stmt->step() && stmt->kind(0) == Statement::Kind::Text) value = stmt->text(0);
    });
    return value;
}

void kv_set(Database& db, const std::string& key, const std::string& value) {
    logging::best_effort("notes", "store kv " + key, [&] { kv_put(db, key, value); });
}

void kv_put(Database& db, const std::string& key, const std::string& value) {
    auto stmt = db.prepare(sql::kKvSet);
    stmt->bind(1, std::string_view(key)).bind(2, std::string_view(value));
    stmt->run();
}

std::string to_hex(const unsigned char* bytes, size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(kDigits[bytes[i] >> 4]);
        out.push_back(kDigits[bytes[i] & 0x0f]);
    }
    return out;
}

namespace {

std::string normalised_for_fingerprint(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        out.push_back(text[i]);
    }
    out.resize(text::trim_end(out).size());
    return out;
}

}  // namespace

std::string new_note_id() {
    unsigned char bytes[12];
    try {
        crypto::random_bytes(bytes);
    } catch (const crypto::CryptoError&) {
        throw std::runtime_error("random source failed");
    }
    return to_hex(bytes, sizeof bytes);
}

std::string fingerprint_input(const std::string& text, bool todo) {
    return std::string(todo ? "T" : "N") + '\x01' + normalised_for_fingerprint(text);
}

std::string content_fingerprint(const std::string& text, bool todo) {
    const std::string input = fingerprint_input(text, todo);
    const auto digest = crypto::sha256(crypto::bytes_of(input));
    return to_hex(digest.data(), digest.size());
}

int64_t now_millis() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return ms < 0 ? 0 : ms;
}

}  // namespace quillpad::notes
