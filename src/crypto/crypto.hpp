#pragma once
// The few cryptographic primitives the program uses, behind one interface:
// OpenSSL and libargon2 on Linux, Windows' CNG (bcrypt) and an Argon2id
// over libsodium's BLAKE2b on Windows. Both sides give the same bytes for the same input, so a blob
// sealed on one computer opens on the other (tests/crypto_vectors.hpp).
// What is built from them (blob layouts, key derivation, verifier text)
// belongs to the layers above.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace quillpad::crypto {

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;
using Digest = std::array<uint8_t, 32>;

// The bytes of a text, for the functions below.
inline ByteView bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline constexpr std::size_t kAes256KeySize = 32;
inline constexpr std::size_t kGcmNonceSize = 12;
inline constexpr std::size_t kGcmTagSize = 16;

// A primitive could not run (no random source, no memory, an argument the
// primitive refuses). Never thrown for a blob that fails its check.
class CryptoError : public std::runtime_error {
public:
    enum class Kind { Refused, Resources };
    CryptoError(Kind kind, const char* what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

// Fills `out` from the system's cryptographic random source.
void random_bytes(std::span<uint8_t> out);

Digest sha256(ByteView data);
Digest hmac_sha256(ByteView key, ByteView data);
// RFC 5869 with SHA-256; `length` at most 255 * 32.
Bytes hkdf_sha256(ByteView key_material, ByteView salt, ByteView info, std::size_t length);

// AES-256-GCM with a 96-bit nonce: the cipher text followed by the 16-byte
// tag. The key must be 32 bytes and the nonce 12 (else CryptoError).
Bytes aes256gcm_seal(ByteView key, ByteView nonce, ByteView aad, ByteView plain);
// Nothing when the tag does not match (wrong key, nonce, AAD or bytes).
std::optional<Bytes> aes256gcm_open(ByteView key, ByteView nonce, ByteView aad, ByteView sealed);

// Argon2id, version 0x13, raw output of `length` bytes; costs, salts under
// 8 bytes or outputs Argon2 refuses are CryptoError::Kind::Refused. The
// Windows side also refuses outputs under 16 bytes (libsodium's BLAKE2b).
Bytes argon2id_raw(uint32_t iterations, uint32_t memory_kib, uint32_t lanes, ByteView password, ByteView salt,
                   std::size_t length);

// Overwrites `bytes` with zeros in a way the compiler does not drop.
void wipe(std::span<uint8_t> bytes);

// Compares in time that does not depend on where the bytes differ.
bool equal_in_constant_time(ByteView a, ByteView b);

}  // namespace quillpad::crypto
