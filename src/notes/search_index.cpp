#include "notes/search_index.hpp"

#include <algorithm>

namespace quillpad::notes {

namespace {

const std::string kIndexExists =
    "SELECT 1 FROM sqlite_master WHERE type='table' AND name='notes_fts'";

const std::string kCreateIndex =
    "CREATE VIRTUAL TABLE IF NOT EXISTS notes_fts USING fts5("
    "content, content='notes', content_rowid='rowid', tokenize='trigram')";

// An external-content index is told what to forget with the very text it was
// given, so each trigger states when a row is indexed: live and not encrypted.
const std::string kTriggers = R"(
CREATE TRIGGER IF NOT EXISTS notes_fts_insert AFTER INSERT ON notes
WHEN new.deleted=0 AND new.encrypted=0 BEGIN
  INSERT INTO notes_fts(rowid, content) VALUES (new.rowid, new.content);
END;
CREATE TRIGGER IF NOT EXISTS notes_fts_delete AFTER DELETE ON notes
WHEN old.deleted=0 AND old.encrypted=0 BEGIN
  INSERT INTO notes_fts(notes_fts, rowid, content) VALUES ('delete', old.rowid, old.content);
END;
CREATE TRIGGER IF NOT EXISTS notes_fts_update AFTER UPDATE OF content, encrypted, deleted ON notes
WHEN old.content IS NOT new.content OR old.encrypted IS NOT new.encrypted
  OR old.deleted IS NOT new.deleted BEGIN
  INSERT INTO notes_fts(notes_fts, rowid, content)
    SELECT 'delete', old.rowid, old.content WHERE old.deleted=0 AND old.encrypted=0;
  INSERT INTO notes_fts(rowid, content)
    SELECT new.rowid, new.content WHERE new.deleted=0 AND new.encrypted=0;
END;
)";

const std::string kFillIndex =
    "INSERT INTO notes_fts(rowid, content) "
    "SELECT rowid, content FROM notes WHERE deleted=0 AND encrypted=0";

// The index is asked first, once (joined, the planner may ask it again for
// every note). ?2 is the whole query when the phrase holds only its start;
// the rows the index finds are then checked against all of it.
const std::string kMatchIndexed =
    "SELECT id, updated_at FROM notes "
    "WHERE rowid IN (SELECT rowid FROM notes_fts WHERE notes_fts MATCH ?1) "
    "AND deleted=0 AND encrypted=0 AND (?2 IS NULL OR instr(lower(content), lower(?2)) > 0)";

// A phrase of thousands of trigrams takes the index seconds to match (a
// pasted paragraph); its first characters already pick out the candidates.
constexpr size_t kPhraseCharacters = 32;

// lower() folds ASCII letters only, as the encrypted notes' scan does.
const std::string kMatchScanned =
    "SELECT id, updated_at FROM notes WHERE deleted=0 AND encrypted=0 "
    "AND instr(lower(content), lower(?1)) > 0";

bool index_exists(Database& db) { return db.prepare(kIndexExists)->step(); }

bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

size_t character_count(std::string_view utf8) {
    return std::count_if(utf8.begin(), utf8.end(), starts_character);
}

// The first `count` characters of `utf8`.
std::string_view first_characters(std::string_view utf8, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < utf8.size(); ++i)
        if (starts_character(utf8[i]) && seen++ == count) return utf8.substr(0, i);
    return utf8;
}

std::vector<TextMatch> collect(Statement& stmt) {
    std::vector<TextMatch> found;
    while (stmt.step()) found.push_back({stmt.text(0), stmt.integer(1)});
    return found;
}

char fold_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

// A database that has the index is not written to, so one on a read-only
// medium still opens.
void forget_removed_text(Database& db) {
    db.exec("INSERT INTO notes_fts(notes_fts) VALUES('optimize')");
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

void ensure_search_index(Database& db) {
    if (index_exists(db)) {
        db.exec(kTriggers);
        return;
    }
    Transaction transaction(db);
    db.exec(kCreateIndex);
    db.exec(kTriggers);
    db.exec(kFillIndex);
    transaction.commit();
}

std::string fts_phrase(std::string_view query) {
    std::string phrase = "\"";
    for (char c : query) {
        if (c == '"') phrase.push_back('"');
        phrase.push_back(c);
    }
    phrase.push_back('"');
    return phrase;
}

std::vector<TextMatch> find_plain_notes(Database& db, const std::string& query) {
    const size_t length = character_count(query);
    if (length < kIndexedQueryLength) {
        auto scan = db.prepare(kMatchScanned);
        scan->bind(1, std::string_view(query));
        return collect(*scan);
    }
    auto stmt = db.prepare(kMatchIndexed);
    stmt->bind(1, std::string_view(fts_phrase(first_characters(query, kPhraseCharacters))));
    if (length > kPhraseCharacters) stmt->bind(2, std::string_view(query));
    return collect(*stmt);
}

bool contains_folded(std::string_view text, std::string_view query) {
    const auto same = [](char a, char b) { return fold_ascii(a) == fold_ascii(b); };
    return std::search(text.begin(), text.end(), query.begin(), query.end(), same) != text.end();
}

}  // namespace quillpad::notes
