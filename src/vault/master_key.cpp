#include "vault/master_key.hpp"

#include <argon2.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <vector>

#include "commands/app_error.hpp"

namespace quillpad::vault {

namespace {
constexpr uint32_t kIterations = 2;
constexpr uint32_t kMemoryKiB = 19456;
constexpr uint32_t kLanes = 1;
constexpr size_t kHashSize = 32;
constexpr size_t kEncodedSaltSize = 22;

[[noreturn]] void argon2_failed(int code) {
    throw commands::AppError::vault(argon2_error_message(code));
}

bool is_base64_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}
}  // namespace

Salt random_salt() {
    Salt salt;
    if (RAND_bytes(salt.data(), salt.size()) != 1)
        throw commands::AppError::vault("加密失败");
    return salt;
}

std::string encode_salt(const Salt& salt) {
    std::string padded(4 * ((salt.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(padded.data()),
                                       salt.data(), static_cast<int>(salt.size()));
    padded.resize(static_cast<size_t>(length));
    padded.erase(padded.find_last_not_of('=') + 1);
    return padded;
}

std::optional<Salt> decode_salt(std::string_view text) {
    if (text.size() != kEncodedSaltSize || !std::all_of(text.begin(), text.end(), is_base64_char))
        return std::nullopt;
    const std::string padded = std::string(text) + "==";
    unsigned char bytes[18];
    if (EVP_DecodeBlock(bytes, reinterpret_cast<const unsigned char*>(padded.data()),
                        static_cast<int>(padded.size())) != 18)
        return std::nullopt;
    Salt salt;
    std::copy_n(bytes, salt.size(), salt.begin());
    // The two spare bits of the last character must be zero, so one salt has one spelling.
    if (encode_salt(salt) != text) return std::nullopt;
    return salt;
}

std::string hash_password(std::string_view password, const Salt& salt) {
    std::vector<char> encoded(
        argon2_encodedlen(kIterations, kMemoryKiB, kLanes, salt.size(), kHashSize, Argon2_id));
    const int rc = argon2id_hash_encoded(kIterations, kMemoryKiB, kLanes, password.data(),
                                         password.size(), salt.data(), salt.size(), kHashSize,
                                         encoded.data(), encoded.size());
    if (rc != ARGON2_OK) argon2_failed(rc);
    return encoded.data();
}

Key derive_key(std::string_view password, const Salt& salt) {
    Key key;
    const int rc = argon2id_hash_raw(kIterations, kMemoryKiB, kLanes, password.data(),
                                     password.size(), salt.data(), salt.size(), key.data(),
                                     key.size());
    if (rc != ARGON2_OK) argon2_failed(rc);
    return key;
}

Verdict verify_password(const std::string& verifier, std::string_view password) {
    const int rc = argon2id_verify(verifier.c_str(), password.data(), password.size());
    switch (rc) {
        case ARGON2_OK: return Verdict::Match;
        case ARGON2_VERIFY_MISMATCH: return Verdict::Mismatch;
        // The machine, not the string, failed.
        case ARGON2_MEMORY_ALLOCATION_ERROR:
        case ARGON2_THREAD_FAIL: argon2_failed(rc);
        default: return Verdict::Malformed;
    }
}

}  // namespace quillpad::vault
