#pragma once
// Known answers that the Linux side (OpenSSL, libargon2) and the Windows
// side (CNG, our Argon2id over libsodium's BLAKE2b) must both give: the same table is checked by both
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
    uint32_t lanes;
    const char* password;  // UTF-8
    const char* salt;      // text
    const char* hash;
};

// The first two use the vault's own costs (t=2, 19 MiB, one lane, 32 bytes),
// the second with the note key's 35-byte salt. The rest cover several lanes,
// memory that is not a multiple of 4 lanes, and outputs longer than one
// BLAKE2b block.
inline const Argon2Vector kArgon2Vectors[] = {
    {2, 19456, 1, "correct horse 电池", "quillpad-salt-16",
     "4f5ab8be8598b5be8099063ed7116bd5ea7c131bd5d5d7e9c2a8d25b0af01b73"},
    {2, 19456, 1, "correct horse 电池", "quillpad-note-key/2quillpad-salt-16",
     "b752ba30a838279883b1e20810a83bcb602721f4ad98413eccded4867d9d5913"},
    {3, 8192, 1, "x", "0123456789abcdef", "214619a52aa9e4f95d14f3bdf0a816da"},
    {3, 96, 3, "x", "salt-of-eight",
     "cd495f4f8f394e8d62864fbe73abb8a0cd66cdae97d848db41d228aaf5500153181c1b01cbc6f4ec71111505ceaad2bc"
     "8f266ee4cd2fc692e241fd564f291554e4d6036d6bf2496b"},
    {1, 37, 2, "便签 memo", "saltsalt",
     "5c846ec73f6498ebe99aad32475e284750fa54709be7c864e0c03dc0cf4871fa2c3e2af1663ff3a4cd4c98bfdb3b0660"
     "0c1f834be4ab4623e3185a9a727386be"},
    {4, 600, 4, "p", "0123456789abcdef",
     "cbae4e35f16e2d7887b6039912e4071da93bd0475dd5580dffdfce4ac16a35c0c598fb2372694accc5e222f3ec64d373"
     "2cb3c88e7bd94b57b7f024a74ddd45c6b4"},
};

inline constexpr const char* kSha256OfAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
inline constexpr const char* kHmacJefe = "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843";
inline constexpr const char* kHkdfCase1 =
    "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865";

}  // namespace quillpad::testing
