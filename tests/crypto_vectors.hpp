#pragma once
// Known answers that the Linux side (OpenSSL, libargon2) and the Windows
// side (CNG, libsodium) must both give: the same table is checked by both
// suites, so a blob or key made on one system is the same on the other.
// Sources: SHA-256 FIPS 180-2 ("abc"), HMAC RFC 4231 case 2, HKDF RFC 5869
// case 1, AES-GCM from the GCM specification (test cases 13, 14, 16), and
// Argon2id from the reference implementation's command line tool.
#include <cstdint>
#include <string>
#include <vector>

namespace quillpad::testing {

inline std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::vector<uint8_t> from_text(const std::string& text) { return {text.begin(), text.end()}; }

struct GcmVector {
    const char* key;
    const char* nonce;
    const char* aad;
    const char* plain;
    const char* sealed;  // cipher text, then tag
};

inline const GcmVector kGcmVectors[] = {
    {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
     "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18d0d1c8a799996bf0265b98b5d48ab919"},
    {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de"
     "657ba637b39",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a"
     "0abcc9f66276fc6ece0f4e1768cddf8853bb2d551b"},
};

struct Argon2Vector {
    uint32_t iterations;
    uint32_t memory_kib;
    const char* password;  // UTF-8
    const char* salt;      // 16 bytes of text
    const char* hash;
};

// The first uses the vault's own costs (t=2, 19 MiB, one lane, 32 bytes).
inline const Argon2Vector kArgon2Vectors[] = {
    {2, 19456, "correct horse 电池", "quillpad-salt-16",
     "4f5ab8be8598b5be8099063ed7116bd5ea7c131bd5d5d7e9c2a8d25b0af01b73"},
    {3, 8192, "x", "0123456789abcdef", "214619a52aa9e4f95d14f3bdf0a816da"},
};

inline constexpr const char* kSha256OfAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline constexpr const char* kHmacJefe = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
inline constexpr const char* kHkdfCase1 =
    "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865";

}  // namespace quillpad::testing
