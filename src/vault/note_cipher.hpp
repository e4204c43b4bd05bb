#pragma once
// AES-256-GCM on note text: a 12-byte nonce, the ciphertext, a 16-byte tag.
#include <openssl/crypto.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpad::vault {

// The 32-byte note key. Every copy overwrites its bytes with zeros when it
// ends, so no key material outlives its holder.
struct Key {
    std::array<uint8_t, 32> bytes{};
    ~Key() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    static constexpr size_t size() { return 32; }
};

// Throws the Vault error "加密失败" when the cipher refuses.
std::vector<uint8_t> seal(const Key& key, const std::string& plain_text);
// The text, invalid UTF-8 replaced by U+FFFD. Throws the Vault error
// "密文格式错误" for a blob of 12 bytes or fewer and "解密失败（密钥不匹配或
// 数据损坏）" when it is too short for a tag or fails authentication.
std::string decrypt(const Key& key, const std::vector<uint8_t>& blob);
// As decrypt, with nothing for any failure.
std::optional<std::string> open(const Key& key, const std::vector<uint8_t>& blob);

}  // namespace quillpad::vault
