#include "vault/cipher_column.hpp"

namespace quillpad::vault {

namespace {
const std::string kSelectCipher = "SELECT cipher FROM notes WHERE id=?1";
const std::string kUpdateCipher =
    "UPDATE notes SET cipher=?2, content='', encrypted=?3 WHERE id=?1";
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
}

}  // namespace quillpad::vault
