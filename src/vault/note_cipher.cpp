#include "vault/note_cipher.hpp"

#include <algorithm>
#include <array>

#include "commands/app_error.hpp"
#include "text/utf8.hpp"

namespace quillpad::vault {

namespace {
// GCM's limit on one message under one nonce.
constexpr uint64_t kMaxPlainText = uint64_t{1} << 36;

const std::string kSealFailed = "加密失败";
const std::string kMalformed = "密文格式错误";
const std::string kRejected = "解密失败（密钥不匹配或数据损坏）";

const std::string kMagic = "QPN2";

std::vector<uint8_t> associated_data(std::string_view note_id) {
    std::vector<uint8_t> aad(kMagic.begin(), kMagic.end());
    aad.insert(aad.end(), note_id.begin(), note_id.end());
    return aad;
}

// A blob after its prefix: the nonce, then the ciphertext with the tag at its end.
struct GcmParts {
    crypto::ByteView nonce;
    crypto::ByteView sealed;
};

std::string gcm_open(const Key& key, const GcmParts& parts, const std::vector<uint8_t>& aad) {
    std::optional<crypto::Bytes> plain;
    try {
        plain = crypto::aes256gcm_open(key.bytes, parts.nonce, aad, parts.sealed);
    } catch (const crypto::CryptoError&) {
        throw commands::AppError::vault(kSealFailed);
    }
    if (!plain) throw commands::AppError::vault(kRejected);
    std::string text(plain->begin(), plain->end());
    crypto::wipe(*plain);
    if (text::is_valid_utf8(text)) return text;
    return text::replace_invalid_utf8(text);
}

// `prefix`, a fresh nonce, the ciphertext of `plain_text` and the tag.
std::vector<uint8_t> gcm_seal(const Key& key, const std::string& prefix, const std::vector<uint8_t>& aad,
                              const std::string& plain_text) {
    if (plain_text.size() > kMaxPlainText) throw commands::AppError::vault(kSealFailed);
    std::vector<uint8_t> blob(prefix.begin(), prefix.end());
    try {
        std::array<uint8_t, crypto::kGcmNonceSize> nonce;
        crypto::random_bytes(nonce);
        const crypto::Bytes sealed = crypto::aes256gcm_seal(key.bytes, nonce, aad, crypto::bytes_of(plain_text));
        blob.insert(blob.end(), nonce.begin(), nonce.end());
        blob.insert(blob.end(), sealed.begin(), sealed.end());
    } catch (const crypto::CryptoError&) {
        throw commands::AppError::vault(kSealFailed);
    }
    return blob;
}

// The blob after `prefix` bytes: a nonce, the ciphertext and the tag.
GcmParts split_blob(const std::vector<uint8_t>& blob, size_t prefix) {
    if (blob.size() <= prefix + crypto::kGcmNonceSize) throw commands::AppError::vault(kMalformed);
    if (blob.size() < prefix + crypto::kGcmNonceSize + crypto::kGcmTagSize)
        throw commands::AppError::vault(kRejected);
    const crypto::ByteView rest = crypto::ByteView(blob).subspan(prefix);
    return {rest.first(crypto::kGcmNonceSize), rest.subspan(crypto::kGcmNonceSize)};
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
