// The Linux side: OpenSSL for random bytes, hashes and AES-GCM, libargon2
// for Argon2id.
#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>

#include "base/handle.hpp"
#include "crypto/crypto.hpp"

namespace quillpad::crypto {
namespace {

using CipherContext = base::Handle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>;
using Update = int (*)(EVP_CIPHER_CTX*, unsigned char*, int*, const unsigned char*, int);

// GCM's limit on one message under one nonce.
constexpr uint64_t kMaxGcmInput = (uint64_t{1} << 36) - 32;
// EVP lengths are int: longer texts go through in pieces.
constexpr std::size_t kPiece = std::size_t{1} << 30;

[[noreturn]] void refused(const char* what) { throw CryptoError(CryptoError::Kind::Refused, what); }
[[noreturn]] void out_of_resources(const char* what) { throw CryptoError(CryptoError::Kind::Resources, what); }

void check_gcm_arguments(ByteView key, ByteView nonce, ByteView aad, std::size_t length) {
    if (key.size() != kAes256KeySize) refused("AES-256 needs a 32-byte key");
    if (nonce.size() != kGcmNonceSize) refused("GCM needs a 12-byte nonce");
    if (length > kMaxGcmInput || aad.size() > INT_MAX) refused("GCM input too long");
}

// Runs `update` over `length` bytes; in GCM each output piece is as long as its input.
bool update_all(Update update, EVP_CIPHER_CTX* ctx, uint8_t* out, const uint8_t* in, std::size_t length) {
    for (std::size_t done = 0; done < length;) {
        const std::size_t piece = std::min(kPiece, length - done);
        int written = 0;
        if (update(ctx, out + done, &written, in + done, static_cast<int>(piece)) != 1) return false;
        done += piece;
    }
    return true;
}

CipherContext gcm_context(bool encrypt, ByteView key, ByteView nonce, ByteView aad) {
    CipherContext ctx(EVP_CIPHER_CTX_new());
    if (!ctx) out_of_resources("no cipher context");
    int written = 0;
    const bool ok = EVP_CipherInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data(),
                                      encrypt ? 1 : 0) == 1 &&
                    (aad.empty() || EVP_CipherUpdate(ctx.get(), nullptr, &written, aad.data(),
                                                     static_cast<int>(aad.size())) == 1);
    if (!ok) out_of_resources("cipher set-up failed");
    return ctx;
}

}  // namespace

void random_bytes(std::span<uint8_t> out) {
    if (out.size() > INT_MAX || RAND_bytes(out.data(), static_cast<int>(out.size())) != 1)
        out_of_resources("random source failed");
}

Digest sha256(ByteView data) {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1)
        out_of_resources("SHA-256 failed");
    return digest;
}

Digest hmac_sha256(ByteView key, ByteView data) {
    Digest digest{};
    unsigned int length = 0;
    if (key.size() > INT_MAX ||
        HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), data.data(), data.size(), digest.data(),
             &length) == nullptr)
        out_of_resources("HMAC-SHA-256 failed");
    return digest;
}

Bytes aes256gcm_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plain) {
    check_gcm_arguments(key, nonce, aad, plain.size());
    const CipherContext ctx = gcm_context(true, key, nonce, aad);
    Bytes sealed(plain.size() + kGcmTagSize);
    int written = 0;
    const bool ok =
        update_all(EVP_EncryptUpdate, ctx.get(), sealed.data(), plain.data(), plain.size()) &&
        EVP_EncryptFinal_ex(ctx.get(), sealed.data() + plain.size(), &written) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagSize, sealed.data() + plain.size()) == 1;
    if (!ok) out_of_resources("AES-GCM seal failed");
    return sealed;
}

std::optional<Bytes> aes256gcm_open(ByteView key, ByteView nonce, ByteView aad, ByteView sealed) {
    if (sealed.size() < kGcmTagSize) return std::nullopt;
    const std::size_t length = sealed.size() - kGcmTagSize;
    check_gcm_arguments(key, nonce, aad, length);
    const CipherContext ctx = gcm_context(false, key, nonce, aad);
    Bytes plain(length);
    Bytes tag(sealed.end() - kGcmTagSize, sealed.end());
    int written = 0;
    const bool ok =
        update_all(EVP_DecryptUpdate, ctx.get(), plain.data(), sealed.data(), length) &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), plain.data() + length, &written) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return std::nullopt;
    }
    return plain;
}

void wipe(std::span<uint8_t> bytes) { OPENSSL_cleanse(bytes.data(), bytes.size()); }

Bytes argon2id_raw(uint32_t iterations, uint32_t memory_kib, uint32_t lanes, ByteView password, ByteView salt,
                   std::size_t length) {
    Bytes out(length);
    const int rc = argon2id_hash_raw(iterations, memory_kib, lanes, password.data(), password.size(), salt.data(),
                                     salt.size(), out.data(), out.size());
    if (rc == ARGON2_MEMORY_ALLOCATION_ERROR || rc == ARGON2_THREAD_FAIL) out_of_resources(argon2_error_message(rc));
    if (rc != ARGON2_OK) refused(argon2_error_message(rc));
    return out;
}

}  // namespace quillpad::crypto
