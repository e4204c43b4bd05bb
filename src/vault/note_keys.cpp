#include "vault/note_keys.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>

#include "base/handle.hpp"
#include "commands/app_error.hpp"
#include "notes/repository.hpp"

namespace quillpad::vault {

namespace {

const std::string kFingerprintInfo = "quillpad-fingerprint/1";
const std::string kKeyedPrefix = "hmac:";

using KdfContext = base::Handle<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

Key fingerprint_key(const Key& note) {
    Key out;
    KdfContext ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
    size_t length = out.size();
    const bool ok =
        ctx && EVP_PKEY_derive_init(ctx.get()) == 1 &&
        EVP_PKEY_CTX_set_hkdf_md(ctx.get(), EVP_sha256()) == 1 &&
        EVP_PKEY_CTX_hkdf_mode(ctx.get(), EVP_PKEY_HKDEF_MODE_EXPAND_ONLY) == 1 &&
        EVP_PKEY_CTX_set1_hkdf_key(ctx.get(), note.data(), static_cast<int>(note.size())) == 1 &&
        EVP_PKEY_CTX_add1_hkdf_info(ctx.get(),
                                    reinterpret_cast<const unsigned char*>(kFingerprintInfo.data()),
                                    static_cast<int>(kFingerprintInfo.size())) == 1 &&
        EVP_PKEY_derive(ctx.get(), out.data(), &length) == 1 && length == out.size();
    if (!ok) throw commands::AppError::vault("加密失败");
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
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), keys.fingerprint.data(), static_cast<int>(keys.fingerprint.size()),
              reinterpret_cast<const unsigned char*>(input.data()), input.size(), digest, &length))
        throw commands::AppError::vault("加密失败");
    return kKeyedPrefix + notes::to_hex(digest, length);
}

bool is_keyed_fingerprint(std::string_view fingerprint) { return fingerprint.starts_with(kKeyedPrefix); }

}  // namespace quillpad::vault
