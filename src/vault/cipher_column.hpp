#pragma once
// The `cipher` column of a note row; callers hold the db lock.
#include <optional>
#include <string>
#include <vector>

#include "notes/database.hpp"

namespace quillpad::vault {

// Nothing when the note is missing or its column is NULL.
std::optional<std::vector<uint8_t>> read_cipher(notes::Database& db, const std::string& id);
// Stores the blob (sealed under the note's own id) with `content` emptied and
// `encrypted` 1, or with no blob clears `cipher` and sets `encrypted` 0.
void write_cipher(notes::Database& db, const std::string& id,
                  const std::optional<std::vector<uint8_t>>& blob);

// The id the note's blob is bound to: its own, or for a copy of a blob
// that was kept as it came, the id of the note it was copied from.
std::string binding_id(notes::Database& db, const std::string& id);
// Stores `blob` as the copy's, still bound to `original`.
void store_copied_cipher(notes::Database& db, const std::string& copy, const std::string& original,
                         const std::vector<uint8_t>& blob);

}  // namespace quillpad::vault
