#pragma once
// How encrypted notes are handed to pages and how their text is stored.
#include <optional>

#include "base/locked.hpp"
#include "notes/note_context.hpp"
#include "vault/note_keys.hpp"

namespace quillpad::vault {

// The keys of the unlocked vault; empty while locked.
using KeySlot = base::Locked<std::optional<NoteKeys>>;

// A copy of the keys; throws the Vault error "主密码未解锁" when locked.
NoteKeys session_key(KeySlot& slot);

// With the db lock held: the text of the note's stored blob. Throws the Vault
// error "密文缺失" without a blob, else the decryption's error.
std::string stored_text(notes::Database& db, const NoteKeys& keys, const std::string& id);

class EncryptedNotes final : public notes::ContentCipher {
public:
    EncryptedNotes(notes::NoteDb& db, KeySlot& key) : db_(db), key_(key) {}

    // Produces the text of an encrypted note when the vault is unlocked, else
    // marks it locked. Takes the vault lock, then (released) the db lock.
    notes::Note for_page(notes::Note note) override;

    // With the db lock held: stores the note's text as ciphertext, its keyed
    // fingerprint, and empties `content`. Throws the Vault error "主密码未解锁", storing nothing, when
    // the vault is locked or the stored blob does not open.
    void seal_content(notes::Database& db, notes::Note& note) override;

    // With the db lock held: the keyed fingerprint of the stored blob's text.
    // Throws "主密码未解锁" when locked or the blob does not open, "密文缺失"
    // without a blob.
    std::string fingerprint(notes::Database& db, const notes::Note& note) override;

    // With the db lock held; takes the vault lock.
    std::optional<bool> opens(notes::Database& db, const std::string& id,
                              const std::vector<uint8_t>& blob) override;
    std::optional<std::string> text_in(notes::Database& db, const std::string& id,
                                       const std::vector<uint8_t>& blob) override;

private:
    notes::NoteDb& db_;
    KeySlot& key_;
};

}  // namespace quillpad::vault
