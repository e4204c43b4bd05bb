// The Windows side: CNG (bcrypt) for random bytes, hashes and AES-GCM,
// Argon2id in argon2id.cpp.
#include <windows.h>
#include <bcrypt.h>

#include <climits>
#include <memory>

#include "crypto/crypto.hpp"

#ifndef STATUS_AUTH_TAG_MISMATCH
#define STATUS_AUTH_TAG_MISMATCH static_cast<NTSTATUS>(0xC000A002L)
#endif

namespace quillpad::crypto {
namespace {

[[noreturn]] void refused(const char* what) { throw CryptoError(CryptoError::Kind::Refused, what); }
[[noreturn]] void out_of_resources(const char* what) { throw CryptoError(CryptoError::Kind::Resources, what); }

void check(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status)) out_of_resources(what);
}

struct AlgorithmCloser {
    void operator()(BCRYPT_ALG_HANDLE handle) const noexcept { BCryptCloseAlgorithmProvider(handle, 0); }
};
using Algorithm = std::unique_ptr<void, AlgorithmCloser>;

struct HashCloser {
    void operator()(BCRYPT_HASH_HANDLE handle) const noexcept { BCryptDestroyHash(handle); }
};
struct KeyCloser {
    void operator()(BCRYPT_KEY_HANDLE handle) const noexcept { BCryptDestroyKey(handle); }
};

Algorithm open_algorithm(const wchar_t* name, ULONG flags) {
    BCRYPT_ALG_HANDLE handle = nullptr;
    check(BCryptOpenAlgorithmProvider(&handle, name, nullptr, flags), "open a CNG algorithm");
    return Algorithm(handle);
}

ULONG length_of(std::size_t size) {
    if (size > ULONG_MAX) refused("input too long");
    return static_cast<ULONG>(size);
}

// SHA-256, keyed (HMAC) when `key` is given.
Digest sha256_with(ByteView data, const ByteView* key) {
    const Algorithm algorithm = open_algorithm(BCRYPT_SHA256_ALGORITHM, key ? BCRYPT_ALG_HANDLE_HMAC_FLAG : 0);
    BCRYPT_HASH_HANDLE raw = nullptr;
    // CNG reads the secret through a non-const pointer but does not change it.
    auto* secret = key ? const_cast<PUCHAR>(key->data()) : nullptr;
    check(BCryptCreateHash(algorithm.get(), &raw, nullptr, 0, secret, key ? length_of(key->size()) : 0, 0),
          "create a hash");
    const std::unique_ptr<void, HashCloser> hash(raw);
    Digest digest{};
    check(BCryptHashData(raw, const_cast<PUCHAR>(data.data()), length_of(data.size()), 0), "hash data");
    check(BCryptFinishHash(raw, digest.data(), static_cast<ULONG>(digest.size()), 0), "finish a hash");
    return digest;
}

class GcmKey {
public:
    explicit GcmKey(ByteView key) : algorithm_(open_algorithm(BCRYPT_AES_ALGORITHM, 0)) {
        if (key.size() != kAes256KeySize) refused("AES-256 needs a 32-byte key");
        const wchar_t* mode = BCRYPT_CHAIN_MODE_GCM;
        check(BCryptSetProperty(algorithm_.get(), BCRYPT_CHAINING_MODE,
                                reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(mode)),
                                static_cast<ULONG>((wcslen(mode) + 1) * sizeof(wchar_t)), 0),
              "choose GCM");
        BCRYPT_KEY_HANDLE raw = nullptr;
        check(BCryptGenerateSymmetricKey(algorithm_.get(), &raw, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                         static_cast<ULONG>(key.size()), 0),
              "make an AES key");
        key_.reset(raw);
    }
    BCRYPT_KEY_HANDLE get() const { return key_.get(); }

private:
    Algorithm algorithm_;
    std::unique_ptr<void, KeyCloser> key_;
};

BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO gcm_info(ByteView nonce, ByteView aad, uint8_t* tag) {
    if (nonce.size() != kGcmNonceSize) refused("GCM needs a 12-byte nonce");
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = const_cast<PUCHAR>(nonce.data());
    info.cbNonce = static_cast<ULONG>(nonce.size());
    info.pbAuthData = aad.empty() ? nullptr : const_cast<PUCHAR>(aad.data());
    info.cbAuthData = length_of(aad.size());
    info.pbTag = tag;
    info.cbTag = kGcmTagSize;
    return info;
}

}  // namespace

void random_bytes(std::span<uint8_t> out) {
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, out.data(), length_of(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        out_of_resources("random source failed");
}

Digest sha256(ByteView data) { return sha256_with(data, nullptr); }

Digest hmac_sha256(ByteView key, ByteView data) { return sha256_with(data, &key); }

Bytes aes256gcm_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plain) {
    const GcmKey gcm(key);
    Bytes sealed(plain.size() + kGcmTagSize);
    auto info = gcm_info(nonce, aad, sealed.data() + plain.size());
    ULONG written = 0;
    check(BCryptEncrypt(gcm.get(), const_cast<PUCHAR>(plain.data()), length_of(plain.size()), &info, nullptr, 0,
                        sealed.data(), length_of(plain.size()), &written, 0),
          "AES-GCM seal failed");
    return sealed;
}

std::optional<Bytes> aes256gcm_open(ByteView key, ByteView nonce, ByteView aad, ByteView sealed) {
    if (sealed.size() < kGcmTagSize) return std::nullopt;
    const std::size_t length = sealed.size() - kGcmTagSize;
    const GcmKey gcm(key);
    Bytes tag(sealed.end() - kGcmTagSize, sealed.end());
    auto info = gcm_info(nonce, aad, tag.data());
    // Never a null output, even for an empty text: BCryptDecrypt takes a
    // null output for a size query and answers it without checking the tag.
    Bytes plain(length + 1);
    ULONG written = 0;
    const NTSTATUS status = BCryptDecrypt(gcm.get(), const_cast<PUCHAR>(sealed.data()), length_of(length), &info,
                                          nullptr, 0, plain.data(), length_of(length), &written, 0);
    plain.pop_back();
    if (status == STATUS_AUTH_TAG_MISMATCH) {
        SecureZeroMemory(plain.data(), plain.size());
        return std::nullopt;
    }
    check(status, "AES-GCM open failed");
    return plain;
}

void wipe(std::span<uint8_t> bytes) { SecureZeroMemory(bytes.data(), bytes.size()); }

}  // namespace quillpad::crypto
