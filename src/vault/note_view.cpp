/*
 * Moves an encrypted note's text between its stored ciphertext and `content`, with the key taken
 * from the slot at each call. for_page answers with a locked, empty note where seal_content and
 * plain_text throw.
 */
#include "vault/note_view.hpp"

#include "commands/app_error.hpp"
#include "logging/best_effort.hpp"
#include "vault/cipher_column.hpp"
#include "vault/note_cipher.hpp"

namespace quillpad::vault {

Key session_key(KeySlot& slot) {
    auto held = slot.lock();
    if (!*held) throw commands::AppError::vault("主密码未解锁");
    return **held;
}

notes::Note EncryptedNotes::for_page(notes::Note note) {
    if (!note.encrypted) return note;
    note.content.clear();
    note.locked = true;
    // Copying the key ends the hold on its slot before the db lock is taken below.
    // store_new_password nests the two the other way round, db first, so holding both here could
    // deadlock.
    const std::optional<Key> key = *key_.lock();
    if (!key) return note;
    std::optional<std::vector<uint8_t>> blob;
    logging::best_effort("vault", "read the ciphertext of " + note.id,
                         [&] { blob = read_cipher(**db_.lock(), note.id); });
    if (!blob) return note;
    if (auto text = open(*key, *blob)) {
        note.content = std::move(*text);
        note.locked = false;
    }
    return note;
}

void EncryptedNotes::seal_content(notes::Database& db, notes::Note& note) {
    write_cipher(db, note.id, seal(session_key(key_), note.content));
    note.content.clear();
}

std::string EncryptedNotes::plain_text(notes::Database& db, const notes::Note& note) {
    const Key key = session_key(key_);
    const auto blob = read_cipher(db, note.id);
    if (!blob) throw commands::AppError::vault("密文缺失");
    return decrypt(key, *blob);
}

}  // namespace quillpad::vault
