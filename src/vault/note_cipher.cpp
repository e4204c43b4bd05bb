#include "vault/note_cipher.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "base/handle.hpp"

namespace quillpad::vault {

namespace {
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;

using CipherContext = base::Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;

CipherContext new_context() {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw std::runtime_error("cipher context unavailable");
    return ctx;
}
}  // namespace

std::vector<uint8_t> seal(const Key& key, const std::string& plain_text) {
    std::vector<uint8_t> blob(kNonceSize + plain_text.size() + kTagSize);
    if (RAND_bytes(blob.data(), kNonceSize) != 1) throw std::runtime_error("random source failed");
    auto ctx = new_context();
    int written = 0;
    int final_written = 0;
    const bool ok =
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), blob.data()) == 1 &&
        EVP_EncryptUpdate(ctx.get(), blob.data() + kNonceSize, &written,
                          reinterpret_cast<const uint8_t*>(plain_text.data()),
                          static_cast<int>(plain_text.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), blob.data() + kNonceSize + written, &final_written) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                            blob.data() + kNonceSize + plain_text.size()) == 1;
    if (!ok) throw std::runtime_error("encryption failed");
    return blob;
}

std::optional<std::string> open(const Key& key, const std::vector<uint8_t>& blob) {
    if (blob.size() < kNonceSize + kTagSize) return std::nullopt;
    const size_t length = blob.size() - kNonceSize - kTagSize;
    std::string plain(length, '\0');
    auto ctx = new_context();
    int written = 0;
    int final_written = 0;
    std::vector<uint8_t> tag(blob.end() - kTagSize, blob.end());
    const bool ok =
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), blob.data()) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()), &written,
                          blob.data() + kNonceSize, static_cast<int>(length)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + written,
                            &final_written) == 1;
    if (!ok) return std::nullopt;
    return plain;
}

}  // namespace quillpad::vault
