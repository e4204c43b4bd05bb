#include "vault/note_keys.hpp"

#include "commands/app_error.hpp"
#include "crypto/crypto.hpp"
#include "notes/repository.hpp"

namespace quillpad::vault {

namespace {

const std::string kFingerprintInfo = "quillpad-fingerprint/1";
const std::string kKeyedPrefix = "hmac:";

// HKDF-Expand(note, info) for one 32-byte block: HMAC(note, info || 0x01).
Key fingerprint_key(const Key& note) {
    std::vector<uint8_t> input(kFingerprintInfo.begin(), kFingerprintInfo.end());
    input.push_back(1);
    Key out;
    try {
        out.bytes = crypto::hmac_sha256(note.bytes, input);
    } catch (const crypto::CryptoError&) {
        throw commands::AppError::vault("加密失败");
    }
    return out;
}

}  // namespace

NoteKeys::NoteKeys(const Key& note_key, const std::optional<Key>& unbound_key)
    : note(note_key), unbound(unbound_key), fingerprint(fingerprint_key(note_key)) {}

NoteKeys derive_note_keys(std::string_view password, const Salt& salt) {
    return NoteKeys(derive_note_key(password, salt), derive_key(password, salt));
}

std::string open_blob(const NoteKeys& keys, const std::vector<uint8_t>& blob,
                      std::string_view binding_id) {
    if (!keys.unbound) return decrypt(keys.note, blob, binding_id);
    if (!is_bound_blob(blob)) return decrypt_unbound(*keys.unbound, blob);
    try {
        return decrypt(keys.note, blob, binding_id);
    } catch (const commands::AppError&) {
        // One unbound blob in 2^32 starts with the bound form's mark by chance.
        return decrypt_unbound(*keys.unbound, blob);
    }
}

std::optional<std::string> try_open_blob(const NoteKeys& keys, const std::vector<uint8_t>& blob,
                                         std::string_view binding_id) {
    try {
        return open_blob(keys, blob, binding_id);
    } catch (const commands::AppError&) {
        return std::nullopt;
    }
}

std::string keyed_fingerprint(const NoteKeys& keys, const std::string& text, bool todo) {
    const std::string input = notes::fingerprint_input(text, todo);
    crypto::Digest digest;
    try {
        digest = crypto::hmac_sha256(keys.fingerprint.bytes, crypto::bytes_of(input));
    } catch (const crypto::CryptoError&) {
        throw commands::AppError::vault("加密失败");
    }
    return kKeyedPrefix + notes::to_hex(digest.data(), digest.size());
}

bool is_keyed_fingerprint(std::string_view fingerprint) { return fingerprint.starts_with(kKeyedPrefix); }

}  // namespace quillpad::vault
