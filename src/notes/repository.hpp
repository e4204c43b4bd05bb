#pragma once
// Reads and writes of notes and key/value entries. Every function runs one
// statement and expects the caller to hold AppState's db lock.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "notes/database.hpp"
#include "notes/note.hpp"

namespace quillpad::notes {

// Opens the connection, applies the pragmas (their failure is dropped) and
// runs the schema script.
std::unique_ptr<Database> open_database(const std::filesystem::path& path);

// Every row of a statement selecting the column list.
std::vector<Note> read_notes(Statement& stmt);
std::optional<Note> get_note(Database& db, const std::string& id);
std::vector<Note> list_live_notes(Database& db);
std::vector<Note> list_all_notes(Database& db);
void insert_note(Database& db, const Note& note);
// A missing id updates nothing and is not reported.
void save_note(Database& db, const Note& note);

// No row and any failure both give nothing.
std::optional<std::string> kv_get(Database& db, const std::string& key);
// Failures are dropped.
void kv_set(Database& db, const std::string& key, const std::string& value);
// Throws DbError, for writes that belong to a transaction.
void kv_put(Database& db, const std::string& key, const std::string& value);

// 24 lowercase hex digits from 12 random bytes.
std::string new_note_id();

// SHA-256 of the text (CRLF folded, trailing white space removed) prefixed
// by "T" or "N" and U+0001, as 64 lowercase hex digits.
std::string content_fingerprint(const std::string& text, bool todo);
// What that hashes: the prefix and the folded text.
std::string fingerprint_input(const std::string& text, bool todo);
// Two lowercase hex digits a byte.
std::string to_hex(const unsigned char* bytes, size_t count);

// Milliseconds since the epoch; 0 for a clock before 1970.
int64_t now_millis();

}  // namespace quillpad::notes
