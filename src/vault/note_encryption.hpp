#pragma once
// Carrying encrypted notes over to a new note key; the caller holds the db
// lock inside the transaction that stores the new password.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notes/database.hpp"
#include "vault/note_cipher.hpp"

namespace quillpad::vault {

struct Rekeyed {
    size_t carried = 0;
    // Notes that did not open under the previous key, left as they were.
    std::vector<std::string> left;
};

// Every encrypted note, tombstones too, decrypted with `previous` and stored
// encrypted with `next`, its `updated_at` set to `now`; the text and so its
// fingerprint stay as they were. Without a previous key every note is left.
Rekeyed rekey_notes(notes::Database& db, const std::optional<Key>& previous, const Key& next,
                    int64_t now);

}  // namespace quillpad::vault
