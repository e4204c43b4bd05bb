#include "crypto/crypto.hpp"

#include <algorithm>

namespace quillpad::crypto {

Bytes hkdf_sha256(ByteView key_material, ByteView salt, ByteView info, std::size_t length) {
    if (length > 255 * 32) throw CryptoError(CryptoError::Kind::Refused, "HKDF output too long");
    const Digest zero_salt{};
    const Digest prk = hmac_sha256(salt.empty() ? ByteView(zero_salt) : salt, key_material);
    Bytes out;
    out.reserve(length);
    Bytes block;
    for (uint8_t counter = 1; out.size() < length; ++counter) {
        Bytes input(block);
        input.insert(input.end(), info.begin(), info.end());
        input.push_back(counter);
        const Digest next = hmac_sha256(prk, input);
        block.assign(next.begin(), next.end());
        out.insert(out.end(), block.begin(), block.begin() + std::min(block.size(), length - out.size()));
    }
    return out;
}

bool equal_in_constant_time(ByteView a, ByteView b) {
    if (a.size() != b.size()) return false;
    volatile uint8_t difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace quillpad::crypto
