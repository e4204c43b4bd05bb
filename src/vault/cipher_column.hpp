#pragma once
// The `cipher` column of a note row; callers hold the db lock.
#include <optional>
#include <string>
#include <vector>

#include "notes/database.hpp"

namespace quillpad::vault {

// Nothing when the note is missing or its column is NULL.
std::optional<std::vector<uint8_t>> read_cipher(notes::Database& db, const std::string& id);
// Stores the blob with `content` emptied and `encrypted` 1, or with no blob
// clears `cipher` and sets `encrypted` 0.
void write_cipher(notes::Database& db, const std::string& id,
                  const std::optional<std::vector<uint8_t>>& blob);

}  // namespace quillpad::vault
