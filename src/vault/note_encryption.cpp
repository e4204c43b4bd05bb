#include "vault/note_encryption.hpp"

#include <functional>

#include "commands/app_error.hpp"
#include "notes/db_access.hpp"
#include "logging/best_effort.hpp"
#include "notes/repository.hpp"
#include "notes/search_index.hpp"
#include "vault/cipher_column.hpp"
#include "vault/vault.hpp"

namespace quillpad::vault {

namespace {

using commands::AppError;

const std::string kSelectEncrypted =
    "SELECT id, cipher, todo, content_hash FROM notes WHERE encrypted=1";
const std::string kStoreFingerprint = "UPDATE notes SET content_hash=?2 WHERE id=?1";
const std::string kRestamp = "UPDATE notes SET updated_at=?2 WHERE id=?1";

struct StoredBlob {
    std::string id;
    std::optional<std::vector<uint8_t>> blob;
    bool todo = false;
    std::string fingerprint;
};

std::vector<StoredBlob> encrypted_blobs(notes::Database& db) {
    std::vector<StoredBlob> found;
    auto stmt = db.prepare(kSelectEncrypted);
    while (stmt->step()) {
        StoredBlob row{stmt->text(0), std::nullopt, stmt->integer(2) != 0, stmt->text(3)};
        if (stmt->kind(1) == notes::Statement::Kind::Blob) row.blob = stmt->blob(1);
        found.push_back(std::move(row));
    }
    return found;
}

void store_rekeyed(notes::Database& db, const std::string& id, const std::vector<uint8_t>& blob,
                   std::optional<int64_t> restamp) {
    write_cipher(db, id, blob);  // bound to its own id from now on
    if (!restamp) return;
    auto stmt = db.prepare(kRestamp);
    stmt->bind(1, std::string_view(id)).bind(2, *restamp);
    stmt->run();
}

// True when the stored fingerprint changed.
bool store_fingerprint(notes::Database& db, const StoredBlob& stored, const std::string& fingerprint) {
    if (fingerprint == stored.fingerprint) return false;
    auto stmt = db.prepare(kStoreFingerprint);
    stmt->bind(1, std::string_view(stored.id)).bind(2, std::string_view(fingerprint));
    stmt->run();
    return true;
}

std::optional<std::string> opened(notes::Database& db, const std::optional<NoteKeys>& keys,
                                  const StoredBlob& stored) {
    if (!keys || !stored.blob) return std::nullopt;
    return try_open_blob(*keys, *stored.blob, binding_id(db, stored.id));
}

// Runs `change` on the stored note under one hold of the db lock and in one
// transaction, so the blob and the text are never stored one without the
// other; the vault must be unlocked. Tells the pages and sync when `change`
// returns true.
void change_encryption(VaultContext& vault, const std::string& id,
                       const std::function<bool(notes::Database&, notes::Note&)>& change) {
    (void)session_key(vault.key);  // a locked vault is refused before the note is looked up
    const bool changed = notes::with_db(vault.notes, [&](notes::Database& db) {
        notes::Transaction transaction(db);
        auto note = notes::get_note(db, id);
        if (!note) throw AppError::other("便签不存在");
        if (!change(db, *note)) return false;
        note->updated_at = vault.notes.now();
        notes::save_note(db, *note);
        transaction.commit();
        return true;
    });
    if (changed) vault.notes.events.content_saved(id);
}

}  // namespace

Rekeyed rekey_notes(notes::Database& db, const std::optional<NoteKeys>& previous,
                    const NoteKeys& next, std::optional<int64_t> restamp) {
    Rekeyed result;
    for (const auto& stored : encrypted_blobs(db)) {
        // Already under the new keys: taken from a computer that made the
        // change first, or stored before fingerprints were keyed.
        if (const auto text = opened(db, next, stored)) {
            if (store_fingerprint(db, stored, keyed_fingerprint(next, *text, stored.todo)))
                result.refingerprinted.push_back(stored.id);
            continue;
        }
        const auto text = opened(db, previous, stored);
        if (!text) {
            result.left.push_back(stored.id);
            continue;
        }
        store_rekeyed(db, stored.id, seal(next.note, *text, stored.id), restamp);
        store_fingerprint(db, stored, keyed_fingerprint(next, *text, stored.todo));
        result.carried.push_back(stored.id);
    }
    return result;
}

// The key is taken again under the db lock, so a password change cannot
// come between taking it and storing what it sealed.
void forget_removed_text(VaultContext& vault) {
    logging::best_effort("vault", "clear removed text from the database files",
                         [&] { notes::with_db(vault.notes, notes::forget_removed_text); });
}

void encrypt_note(VaultContext& vault, const std::string& id) {
    change_encryption(vault, id, [&](notes::Database& db, notes::Note& note) {
        if (note.encrypted) return false;
        const NoteKeys keys = session_key(vault.key);
        write_cipher(db, id, seal(keys.note, note.content, id));
        note.encrypted = true;
        note.content_hash = keyed_fingerprint(keys, note.content, note.todo);
        note.content.clear();
        return true;
    });
    forget_removed_text(vault);
}

void decrypt_note(VaultContext& vault, const std::string& id) {
    change_encryption(vault, id, [&](notes::Database& db, notes::Note& note) {
        if (!note.encrypted) return false;
        note.content = stored_text(db, session_key(vault.key), id);
        note.encrypted = false;
        note.content_hash = notes::content_fingerprint(note.content, note.todo);
        write_cipher(db, id, std::nullopt);
        return true;
    });
}

}  // namespace quillpad::vault
