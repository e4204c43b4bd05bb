/*
 * Encrypts note text with AES-256-GCM under the caller's key and decrypts it again. seal lays out
 * nonce, ciphertext and tag in one blob; decrypt finds them again by offset and gives the text out
 * once the tag has matched. open wraps decrypt for callers that treat a failure as an answer.
 */
#include "vault/note_cipher.hpp"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "base/handle.hpp"
#include "commands/app_error.hpp"
#include "text/utf8.hpp"

namespace quillpad::vault {

namespace {
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
// GCM's limit on one message under one nonce.
constexpr uint64_t kMaxPlainText = uint64_t{1} << 36;
// EVP lengths are int: longer texts go through in pieces.
constexpr size_t kPiece = size_t{1} << 30;

using CipherContext = base::Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using Update = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);

const std::string kSealFailed = "加密失败";
const std::string kMalformed = "密文格式错误";
const std::string kRejected = "解密失败（密钥不匹配或数据损坏）";

CipherContext new_context() {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw commands::AppError::vault(kSealFailed);
    return ctx;
}

// Runs `update` over `length` bytes; in GCM each output piece is as long as its input.
bool update_all(Update update, EVP_CIPHER_CTX* ctx, uint8_t* out, const uint8_t* in, size_t length) {
    // Zero length makes no call and succeeds. A text of 2.5 GiB goes through as 1, 1 and 0.5 GiB,
    // each within the range of int.
    for (size_t done = 0; done < length;) {
        const size_t piece = std::min(kPiece, length - done);
        int written = 0;
        if (update(ctx, out + done, &written, in + done, static_cast<int>(piece)) != 1) return false;
        done += piece;
    }
    return true;
}
}  // namespace

std::vector<uint8_t> seal(const Key& key, const std::string& plain_text) {
    if (plain_text.size() > kMaxPlainText) throw commands::AppError::vault(kSealFailed);
    // Five bytes of text give a blob of 33: nonce at 0-11, ciphertext at 12-16, tag at 17-32.
    std::vector<uint8_t> blob(kNonceSize + plain_text.size() + kTagSize);
    // A new nonce for each blob: repeating one under the same key would break GCM's secrecy and
    // its authentication.
    if (RAND_bytes(blob.data(), kNonceSize) != 1) throw commands::AppError::vault(kSealFailed);
    auto ctx = new_context();
    uint8_t* body = blob.data() + kNonceSize;
    int final_written = 0;
    // The tag can be read only once the final step has run, so the order of this chain matters.
    // GCM pads nothing, so the final step adds no bytes.
    const bool ok =
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), blob.data()) == 1 &&
        update_all(EVP_EncryptUpdate, ctx.get(), body,
                   reinterpret_cast<const uint8_t*>(plain_text.data()), plain_text.size()) &&
        EVP_EncryptFinal_ex(ctx.get(), body + plain_text.size(), &final_written) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                            body + plain_text.size()) == 1;
    if (!ok) throw commands::AppError::vault(kSealFailed);
    return blob;
}

std::string decrypt(const Key& key, const std::vector<uint8_t>& blob) {
    if (blob.size() <= kNonceSize) throw commands::AppError::vault(kMalformed);
    if (blob.size() < kNonceSize + kTagSize) throw commands::AppError::vault(kRejected);
    // The checks above keep this from wrapping below zero; a 28-byte blob gives 0, an empty text.
    const size_t length = blob.size() - kNonceSize - kTagSize;
    std::string plain(length, '\0');
    auto ctx = new_context();
    int final_written = 0;
    std::vector<uint8_t> tag(blob.end() - kTagSize, blob.end());
    // The tag has to be set before the final step, which compares it; until that succeeds `plain`
    // holds unauthenticated bytes.
    const bool ok =
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), blob.data()) == 1 &&
        update_all(EVP_DecryptUpdate, ctx.get(), reinterpret_cast<uint8_t*>(plain.data()),
                   blob.data() + kNonceSize, length) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + length,
                            &final_written) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        throw commands::AppError::vault(kRejected);
    }
    if (text::is_valid_utf8(plain)) return plain;
    return text::replace_invalid_utf8(plain);
}

// Turns decrypt's AppError into nothing; other exceptions still pass. rekey_notes uses this to
// test whether a blob is already under the new key.
std::optional<std::string> open(const Key& key, const std::vector<uint8_t>& blob) {
    try {
        return decrypt(key, blob);
    } catch (const commands::AppError&) {
        return std::nullopt;
    }
}

}  // namespace quillpad::vault
