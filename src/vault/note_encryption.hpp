#pragma once
// Carrying encrypted notes over to new keys; the caller holds the db lock
// inside the transaction that stores the new password.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "notes/database.hpp"
#include "vault/note_keys.hpp"

namespace quillpad::vault {

struct Rekeyed {
    // Sealed anew under the next keys.
    std::vector<std::string> carried;
    // Notes that did not open under the previous keys, left as they were.
    std::vector<std::string> left;
    // Already under the next keys, their fingerprint keyed anew; stamps kept.
    std::vector<std::string> refingerprinted;
};

// Every encrypted note, tombstones too, that opens under `previous` stored
// sealed under `next` and bound to its own id, its `updated_at` set to
// `restamp` when given, its fingerprint keyed under `next`. A note that
// already opens under `next` only has its fingerprint keyed. Without previous
// keys every other note is left.
Rekeyed rekey_notes(notes::Database& db, const std::optional<NoteKeys>& previous,
                    const NoteKeys& next, std::optional<int64_t> restamp);

struct VaultContext;
// After text was sealed: what the database files still hold of the text or
// the blobs it replaced is cleared. Takes the db lock; failures are logged.
void forget_removed_text(VaultContext& vault);

}  // namespace quillpad::vault
