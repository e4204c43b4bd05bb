#pragma once
// The full-text index of note text: trigram FTS5 over the notes table's own
// `content` column. Triggers on the notes table keep it in step with every
// writer (the repository, the vault, sync and templates alike), and it only
// ever holds live plain notes: an encrypted note's `content` is empty and its
// text never enters the index.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "notes/database.hpp"

namespace quillpad::notes {

// Creates the index and its triggers when missing; an index created here is
// filled from the notes already stored, in one transaction. Throws DbError.
void ensure_search_index(Database& db);

// Removes what is left of text that is no longer stored: merges the index's
// segments (dropping deleted entries) and empties the write-ahead log into
// the database file, whose freed space secure_delete has zeroed. Call it
// outside a transaction. Throws DbError.
void forget_removed_text(Database& db);

// Trigram matching needs this many characters; shorter queries are scanned.
inline constexpr size_t kIndexedQueryLength = 3;

struct TextMatch {
    std::string id;
    int64_t updated_at = 0;
};

// Live plain notes whose text contains `query` literally, ignoring the case
// of Latin letters. Throws DbError.
std::vector<TextMatch> find_plain_notes(Database& db, const std::string& query);

// `query` as one FTS5 phrase: every character stands for itself.
std::string fts_phrase(std::string_view query);

// True when `text` contains `query`, ignoring the case of ASCII letters.
bool contains_folded(std::string_view text, std::string_view query);

}  // namespace quillpad::notes
