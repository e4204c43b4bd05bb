#pragma once
// AES-256-GCM on note text: a 12-byte nonce, the ciphertext, a 16-byte tag.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillpad::vault {

using Key = std::array<uint8_t, 32>;

std::vector<uint8_t> seal(const Key& key, const std::string& plain_text);
// Nothing when the blob is malformed or fails authentication.
std::optional<std::string> open(const Key& key, const std::vector<uint8_t>& blob);

}  // namespace quillpad::vault
