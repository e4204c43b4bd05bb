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
    for (size_t done = 0; done < length;) {
        const size_t piece = std::min(kPiece, length - done);
        int written = 0;
        if (update(ctx, out + done, &written, in + done, static_cast<int>(piece)) != 1) return false;
        done += piece;
    }
    return true;
}

const std::string kMagic = "QPN2";

std::vector<uint8_t> associated_data(std::string_view note_id) {
    std::vector<uint8_t> aad(kMagic.begin(), kMagic.end());
    aad.insert(aad.end(), note_id.begin(), note_id.end());
    return aad;
}

// AES-256-GCM over `body`: the nonce in front, the tag at its end.
struct GcmParts {
    const uint8_t* nonce;
    const uint8_t* body;
    size_t length;
    const uint8_t* tag;
};

std::string gcm_open(const Key& key, const GcmParts& parts, const std::vector<uint8_t>& aad) {
    std::string plain(parts.length, '\0');
    auto ctx = new_context();
    int written = 0;
    std::vector<uint8_t> tag(parts.tag, parts.tag + kTagSize);
    const bool ok =
        EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), parts.nonce) == 1 &&
        (aad.empty() || EVP_DecryptUpdate(ctx.get(), nullptr, &written, aad.data(),
                                          static_cast<int>(aad.size())) == 1) &&
        update_all(EVP_DecryptUpdate, ctx.get(), reinterpret_cast<uint8_t*>(plain.data()),
                   parts.body, parts.length) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + parts.length,
                            &written) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        throw commands::AppError::vault(kRejected);
    }
    if (text::is_valid_utf8(plain)) return plain;
    return text::replace_invalid_utf8(plain);
}

// `prefix`, a fresh nonce, the ciphertext of `plain_text` and the tag.
std::vector<uint8_t> gcm_seal(const Key& key, const std::string& prefix, const std::vector<uint8_t>& aad,
                              const std::string& plain_text) {
    if (plain_text.size() > kMaxPlainText) throw commands::AppError::vault(kSealFailed);
    std::vector<uint8_t> blob(prefix.size() + kNonceSize + plain_text.size() + kTagSize);
    std::copy(prefix.begin(), prefix.end(), blob.begin());
    uint8_t* nonce = blob.data() + prefix.size();
    if (RAND_bytes(nonce, kNonceSize) != 1) throw commands::AppError::vault(kSealFailed);
    auto ctx = new_context();
    uint8_t* body = nonce + kNonceSize;
    int written = 0;
    const bool ok =
        EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
        (aad.empty() || EVP_EncryptUpdate(ctx.get(), nullptr, &written, aad.data(),
                                          static_cast<int>(aad.size())) == 1) &&
        update_all(EVP_EncryptUpdate, ctx.get(), body,
                   reinterpret_cast<const uint8_t*>(plain_text.data()), plain_text.size()) &&
        EVP_EncryptFinal_ex(ctx.get(), body + plain_text.size(), &written) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize,
                            body + plain_text.size()) == 1;
    if (!ok) throw commands::AppError::vault(kSealFailed);
    return blob;
}

// The blob after `prefix` bytes: a nonce, the ciphertext and the tag.
GcmParts split_blob(const std::vector<uint8_t>& blob, size_t prefix) {
    if (blob.size() <= prefix + kNonceSize) throw commands::AppError::vault(kMalformed);
    if (blob.size() < prefix + kNonceSize + kTagSize) throw commands::AppError::vault(kRejected);
    const uint8_t* nonce = blob.data() + prefix;
    const size_t length = blob.size() - prefix - kNonceSize - kTagSize;
    return {nonce, nonce + kNonceSize, length, blob.data() + blob.size() - kTagSize};
}

}  // namespace

std::vector<uint8_t> seal(const Key& key, const std::string& plain_text, std::string_view note_id) {
    return gcm_seal(key, kMagic, associated_data(note_id), plain_text);
}

bool is_bound_blob(const std::vector<uint8_t>& blob) {
    return blob.size() >= kMagic.size() && std::equal(kMagic.begin(), kMagic.end(), blob.begin());
}

std::string decrypt(const Key& key, const std::vector<uint8_t>& blob, std::string_view note_id) {
    if (!is_bound_blob(blob)) throw commands::AppError::vault(kMalformed);
    return gcm_open(key, split_blob(blob, kMagic.size()), associated_data(note_id));
}

std::string decrypt_unbound(const Key& key, const std::vector<uint8_t>& blob) {
    return gcm_open(key, split_blob(blob, 0), {});
}

std::vector<uint8_t> seal_unbound(const Key& key, const std::string& plain_text) {
    return gcm_seal(key, "", {}, plain_text);
}

}  // namespace quillpad::vault
