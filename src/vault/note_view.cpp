#include "vault/note_view.hpp"

#include "commands/app_error.hpp"
#include "logging/best_effort.hpp"
#include "vault/note_cipher.hpp"

namespace quillpad::vault {

namespace {
const std::string kSelectCipher = "SELECT cipher FROM notes WHERE id=?1";
const std::string kUpdateCipher =
    "UPDATE notes SET cipher=?2, content='', encrypted=?3 WHERE id=?1";

std::optional<std::vector<uint8_t>> read_cipher(notes::Database& db, const std::string& id) {
    auto stmt = db.prepare(kSelectCipher);
    stmt->bind(1, std::string_view(id));
    if (!stmt->step() || stmt->kind(0) != notes::Statement::Kind::Blob) return std::nullopt;
    return stmt->blob(0);
}
}  // namespace

notes::Note EncryptedNotes::for_page(notes::Note note) {
    if (!note.encrypted) return note;
    note.content.clear();
    note.locked = true;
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
    const std::optional<Key> key = *key_.lock();
    if (!key) throw commands::AppError::vault("主密码未解锁");
    const auto blob = seal(*key, note.content);
    auto stmt = db.prepare(kUpdateCipher);
    stmt->bind(1, std::string_view(note.id)).bind_blob(2, blob).bind(3, int64_t{1});
    stmt->run();
    note.content.clear();
}

}  // namespace quillpad::vault
