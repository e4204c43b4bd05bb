#include "vault/note_view.hpp"

#include "commands/app_error.hpp"
#include "logging/best_effort.hpp"
#include "vault/cipher_column.hpp"

namespace quillpad::vault {

NoteKeys session_key(KeySlot& slot) {
    auto held = slot.lock();
    if (!*held) throw commands::AppError::vault("主密码未解锁");
    return **held;
}

notes::Note EncryptedNotes::for_page(notes::Note note) {
    if (!note.encrypted) return note;
    note.content.clear();
    note.locked = true;
    const std::optional<NoteKeys> keys = *key_.lock();
    if (!keys) return note;
    std::optional<std::vector<uint8_t>> blob;
    std::string binding;
    logging::best_effort("vault", "read the ciphertext of " + note.id, [&] {
        auto db = db_.lock();
        blob = read_cipher(**db, note.id);
        binding = binding_id(**db, note.id);
    });
    if (!blob) return note;
    if (auto text = try_open_blob(*keys, *blob, binding)) {
        note.content = std::move(*text);
        note.locked = false;
    }
    return note;
}

std::string stored_text(notes::Database& db, const NoteKeys& keys, const std::string& id) {
    const auto blob = read_cipher(db, id);
    if (!blob) throw commands::AppError::vault("密文缺失");
    return open_blob(keys, *blob, binding_id(db, id));
}

namespace {

// A blob that does not open here (another computer's password, damage) is
// treated as locked: sealing over it would destroy text someone can read.
std::optional<std::string> openable_text(notes::Database& db, const NoteKeys& keys, const std::string& id) {
    const auto blob = read_cipher(db, id);
    if (!blob) return std::nullopt;
    auto text = try_open_blob(keys, *blob, binding_id(db, id));
    if (!text) throw commands::AppError::vault("主密码未解锁");
    return text;
}

}  // namespace

void EncryptedNotes::seal_content(notes::Database& db, notes::Note& note) {
    const NoteKeys keys = session_key(key_);
    (void)openable_text(db, keys, note.id);
    write_cipher(db, note.id, seal(keys.note, note.content, note.id));
    note.content_hash = keyed_fingerprint(keys, note.content, note.todo);
    note.content.clear();
}

std::optional<bool> EncryptedNotes::opens(notes::Database& db, const std::string& id,
                                          const std::vector<uint8_t>& blob) {
    const std::optional<NoteKeys> keys = *key_.lock();
    if (!keys) return std::nullopt;
    return try_open_blob(*keys, blob, binding_id(db, id)).has_value();
}

std::optional<std::string> EncryptedNotes::text_in(notes::Database& db, const std::string& id,
                                                   const std::vector<uint8_t>& blob) {
    const std::optional<NoteKeys> keys = *key_.lock();
    if (!keys) return std::nullopt;
    return try_open_blob(*keys, blob, binding_id(db, id));
}

std::string EncryptedNotes::fingerprint(notes::Database& db, const notes::Note& note) {
    const NoteKeys keys = session_key(key_);
    const auto text = openable_text(db, keys, note.id);
    if (!text) throw commands::AppError::vault("密文缺失");
    return keyed_fingerprint(keys, *text, note.todo);
}

}  // namespace quillpad::vault
