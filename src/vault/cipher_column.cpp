#include "vault/cipher_column.hpp"

#include "notes/repository.hpp"

namespace quillpad::vault {

namespace {
const std::string kSelectCipher = "SELECT cipher FROM notes WHERE id=?1";
const std::string kUpdateCipher =
    "UPDATE notes SET cipher=?2, content='', encrypted=?3 WHERE id=?1";
const std::string kStoreCopiedCipher = "UPDATE notes SET cipher=?2 WHERE id=?1";
const std::string kForgetBinding = "DELETE FROM kv WHERE k=?1";
// Local only: sync carries no key/value entries.
const std::string kCopiedFromKey = "vault:copied-from:";
}  // namespace

std::optional<std::vector<uint8_t>> read_cipher(notes::Database& db, const std::string& id) {
    auto stmt = db.prepare(kSelectCipher);
    stmt->bind(1, std::string_view(id));
    if (!stmt->step() || stmt->kind(0) != notes::Statement::Kind::Blob) return std::nullopt;
    return stmt->blob(0);
}

void write_cipher(notes::Database& db, const std::string& id,
                  const std::optional<std::vector<uint8_t>>& blob) {
    auto stmt = db.prepare(kUpdateCipher);
    stmt->bind(1, std::string_view(id));
    if (blob) {
        stmt->bind_blob(2, *blob).bind(3, int64_t{1});
    } else {
        stmt->bind_null(2).bind(3, int64_t{0});
    }
    stmt->run();
    auto forget = db.prepare(kForgetBinding);
    forget->bind(1, std::string_view(kCopiedFromKey + id));
    forget->run();
}

std::string binding_id(notes::Database& db, const std::string& id) {
    return notes::kv_get(db, kCopiedFromKey + id).value_or(id);
}

void store_copied_cipher(notes::Database& db, const std::string& copy, const std::string& original,
                         const std::vector<uint8_t>& blob) {
    auto stmt = db.prepare(kStoreCopiedCipher);
    stmt->bind(1, std::string_view(copy)).bind_blob(2, blob);
    stmt->run();
    notes::kv_put(db, kCopiedFromKey + copy, binding_id(db, original));
}

}  // namespace quillpad::vault
