#pragma once
// The master password's Argon2id settings (m=19456 KiB, t=2, p=1, 32-byte
// output): its PHC verifier, and the note key derived from it and a salt.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// The key of earlier versions, Argon2id(password, salt): it only opens
// what they sealed.
Key derive_key(std::string_view password, const Salt& salt);
// The note key, Argon2id(password, "quillpad-note-key/2" || salt): its own
// salt domain (35 bytes, never a verifier's 16), so no salt a sync folder
// offers makes it equal a verifier's hash.
Key derive_note_key(std::string_view password, const Salt& salt);

// The most a stored verifier may ask of this machine: beyond these an unlock
// would stall for minutes or run out of memory, and we never write such costs.
inline constexpr uint32_t kMaxVerifierMemoryKiB = 256 * 1024;
inline constexpr uint32_t kMaxVerifierIterations = 16;
inline constexpr uint32_t kMaxVerifierLanes = 16;

// A PHC verifier read apart: "$argon2id$v=19$m=<KiB>,t=<passes>,p=<lanes>$<salt>$<hash>",
// salt and hash in unpadded PHC base64.
struct PhcVerifier {
    uint32_t memory_kib = 0;
    uint32_t iterations = 0;
    uint32_t lanes = 0;
    std::vector<uint8_t> salt;
    std::vector<uint8_t> hash;
};
// Nothing unless `text` is exactly that form with costs within the limits.
std::optional<PhcVerifier> parse_verifier(std::string_view text);

enum class Verdict { Match, Mismatch, Malformed };
// Standard PHC verification, the parameters taken from the string; a
// verifier beyond the limits above is Malformed and never run.
Verdict verify_password(const std::string& verifier, std::string_view password);

}  // namespace quillpad::vault
