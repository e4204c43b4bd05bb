#pragma once
// AES-256-GCM on note text.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "crypto/crypto.hpp"

namespace quillpad::vault {

// The 32-byte note key. Every copy overwrites its bytes with zeros when it
// ends, so no key material outlives its holder.
struct Key {
    std::array<uint8_t, 32> bytes{};
    ~Key() { crypto::wipe(bytes); }
    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    static constexpr size_t size() { return 32; }
};

// Blobs are "QPN2", a 12-byte nonce, the ciphertext and a 16-byte tag, with
// "QPN2" and the note's id as associated data: moved to another note, a
// blob no longer opens. Blobs stored before ids were bound lack the "QPN2"
// and have no associated data ("unbound").

// Throws the Vault error "加密失败" when the cipher refuses.
std::vector<uint8_t> seal(const Key& key, const std::string& plain_text, std::string_view note_id);
// True for the bound form (it starts with "QPN2").
bool is_bound_blob(const std::vector<uint8_t>& blob);
// The text of a bound blob, invalid UTF-8 replaced by U+FFFD. Throws the
// Vault error "密文格式错误" for a blob that is not of the bound form or
// holds no more than a nonce, and "解密失败（密钥不匹配或数据损坏）" when it
// is too short for a tag or fails authentication (also under another id).
std::string decrypt(const Key& key, const std::vector<uint8_t>& blob, std::string_view note_id);
// The same for the unbound form.
std::string decrypt_unbound(const Key& key, const std::vector<uint8_t>& blob);
// The unbound form: what earlier versions stored, for tests and tools that
// make such data.
std::vector<uint8_t> seal_unbound(const Key& key, const std::string& plain_text);

}  // namespace quillpad::vault
