#include "vault/master_key.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include "commands/app_error.hpp"
#include "crypto/crypto.hpp"
#include "text/base64.hpp"

namespace quillpad::vault {

namespace {
constexpr uint32_t kIterations = 2;
constexpr uint32_t kMemoryKiB = 19456;
constexpr uint32_t kLanes = 1;
constexpr size_t kHashSize = 32;
constexpr size_t kEncodedSaltSize = 22;

[[noreturn]] void crypto_failed(const crypto::CryptoError& error) {
    throw commands::AppError::vault(error.what());
}

std::vector<uint8_t> argon2_raw(uint32_t iterations, uint32_t memory_kib, uint32_t lanes,
                                std::string_view password, crypto::ByteView salt, size_t length) {
    try {
        return crypto::argon2id_raw(iterations, memory_kib, lanes, crypto::bytes_of(password), salt, length);
    } catch (const crypto::CryptoError& error) {
        crypto_failed(error);
    }
}

bool is_base64_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

std::string encode_phc_base64(crypto::ByteView bytes) {
    std::string padded = text::base64_encode(bytes);
    padded.erase(padded.find_last_not_of('=') + 1);
    return padded;
}

// Unpadded PHC base64; nothing unless `text` is the one spelling of its
// bytes (the spare bits of the last character zero).
std::optional<std::vector<uint8_t>> decode_phc_base64(std::string_view text) {
    if (text.empty() || text.size() % 4 == 1 || !std::all_of(text.begin(), text.end(), is_base64_char))
        return std::nullopt;
    const size_t padding = (4 - text.size() % 4) % 4;
    const std::string padded = std::string(text) + std::string(padding, '=');
    auto bytes = text::base64_decode(padded);
    if (!bytes || encode_phc_base64(*bytes) != text) return std::nullopt;
    return bytes;
}

// Reads a verifier from the front: fixed text, decimal numbers, base64 fields.
class PhcReader {
public:
    explicit PhcReader(std::string_view text) : rest_(text) {}

    bool literal(std::string_view expected) {
        if (!rest_.starts_with(expected)) return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    // Plain decimal, no sign and no leading zero, at most `max`.
    std::optional<uint32_t> number(uint32_t max) {
        const size_t digits = std::min(rest_.find_first_not_of("0123456789"), rest_.size());
        if (digits == 0 || (digits > 1 && rest_[0] == '0')) return std::nullopt;
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(rest_.data(), rest_.data() + digits, value);
        if (error != std::errc() || value > max) return std::nullopt;
        rest_.remove_prefix(digits);
        return static_cast<uint32_t>(value);
    }

    // Up to the next "$", or all that is left.
    std::optional<std::vector<uint8_t>> base64_field() {
        const size_t end = std::min(rest_.find('$'), rest_.size());
        auto bytes = decode_phc_base64(rest_.substr(0, end));
        rest_.remove_prefix(end);
        return bytes;
    }

    bool at_end() const { return rest_.empty(); }

private:
    std::string_view rest_;
};
}  // namespace

Salt random_salt() {
    Salt salt;
    try {
        crypto::random_bytes(salt);
    } catch (const crypto::CryptoError&) {
        throw commands::AppError::vault("加密失败");
    }
    return salt;
}

std::string encode_salt(const Salt& salt) { return encode_phc_base64(salt); }

std::optional<Salt> decode_salt(std::string_view text) {
    const auto bytes = text.size() == kEncodedSaltSize ? decode_phc_base64(text) : std::nullopt;
    if (!bytes) return std::nullopt;
    Salt salt;
    std::copy_n(bytes->begin(), salt.size(), salt.begin());
    return salt;
}

std::optional<PhcVerifier> parse_verifier(std::string_view text) {
    PhcReader reader(text);
    PhcVerifier verifier;
    if (!reader.literal("$argon2id$v=19$m=")) return std::nullopt;
    const auto memory = reader.number(kMaxVerifierMemoryKiB);
    if (!memory || !reader.literal(",t=")) return std::nullopt;
    const auto iterations = reader.number(kMaxVerifierIterations);
    if (!iterations || !reader.literal(",p=")) return std::nullopt;
    const auto lanes = reader.number(kMaxVerifierLanes);
    if (!lanes || !reader.literal("$")) return std::nullopt;
    auto salt = reader.base64_field();
    if (!salt || !reader.literal("$")) return std::nullopt;
    auto hash = reader.base64_field();
    if (!hash || !reader.at_end()) return std::nullopt;
    return PhcVerifier{*memory, *iterations, *lanes, std::move(*salt), std::move(*hash)};
}

std::string hash_password(std::string_view password, const Salt& salt) {
    const auto hash = argon2_raw(kIterations, kMemoryKiB, kLanes, password, salt, kHashSize);
    return "$argon2id$v=19$m=" + std::to_string(kMemoryKiB) + ",t=" + std::to_string(kIterations) +
           ",p=" + std::to_string(kLanes) + "$" + encode_phc_base64(salt) + "$" + encode_phc_base64(hash);
}

namespace {
Key argon2_key(std::string_view password, crypto::ByteView salt) {
    Key key;
    auto raw = argon2_raw(kIterations, kMemoryKiB, kLanes, password, salt, key.size());
    std::copy(raw.begin(), raw.end(), key.bytes.begin());
    crypto::wipe(raw);
    return key;
}
}  // namespace

Key derive_key(std::string_view password, const Salt& salt) {
    return argon2_key(password, salt);
}

Key derive_note_key(std::string_view password, const Salt& salt) {
    const std::string domain = "quillpad-note-key/2";
    std::vector<uint8_t> input(domain.begin(), domain.end());
    input.insert(input.end(), salt.begin(), salt.end());
    return argon2_key(password, input);
}

Verdict verify_password(const std::string& verifier, std::string_view password) {
    const auto parsed = parse_verifier(verifier);
    if (!parsed) return Verdict::Malformed;
    std::vector<uint8_t> computed;
    try {
        computed = crypto::argon2id_raw(parsed->iterations, parsed->memory_kib, parsed->lanes, crypto::bytes_of(password),
                                        parsed->salt, parsed->hash.size());
    } catch (const crypto::CryptoError& error) {
        // The machine, not the string, failed.
        if (error.kind() == crypto::CryptoError::Kind::Resources) crypto_failed(error);
        return Verdict::Malformed;  // costs or lengths Argon2 refuses
    }
    return crypto::equal_in_constant_time(computed, parsed->hash) ? Verdict::Match : Verdict::Mismatch;
}

}  // namespace quillpad::vault
