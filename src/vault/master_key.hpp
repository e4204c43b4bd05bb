#pragma once
// The master password's Argon2id settings (m=19456 KiB, t=2, p=1, 32-byte
// output): its PHC verifier, and the note key derived from it and a salt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "vault/note_cipher.hpp"

namespace quillpad::vault {

using Salt = std::array<uint8_t, 16>;

// 16 bytes from the system's secure random source.
Salt random_salt();
// Unpadded PHC base64 (22 characters); nothing unless `text` is exactly that.
std::string encode_salt(const Salt& salt);
std::optional<Salt> decode_salt(std::string_view text);

// Each throws the Vault error with Argon2's own text when it fails.
std::string hash_password(std::string_view password, const Salt& salt);
Key derive_key(std::string_view password, const Salt& salt);

enum class Verdict { Match, Mismatch, Malformed };
// Standard PHC verification, the parameters taken from the string.
Verdict verify_password(const std::string& verifier, std::string_view password);

}  // namespace quillpad::vault
