// A blob sealed by the Linux build opens in the Windows build and back.
// scripts/test.sh runs the sealing half of one suite, then the other suite
// whole, then the opening half of the first, all with QUILLPAD_INTEROP_DIR
// naming one folder; without that variable both tests skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "crypto/crypto.hpp"
#include "platform/os/system_names.hpp"

namespace quillpad::crypto {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr const char* kThisSystem = "windows";
constexpr const char* kOtherSystem = "linux";
#else
constexpr const char* kThisSystem = "linux";
constexpr const char* kOtherSystem = "windows";
#endif

// The vault's own costs.
constexpr uint32_t kIterations = 2, kMemoryKiB = 19456;
const std::string kPassword = "跨系统 密码";
const std::string kAad = "quillpad interop";

Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }
std::string plain_text_of(const std::string& system) { return "来自 " + system + " 的便签 ✓"; }

std::string hex(ByteView bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (const uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
    return out;
}

Bytes unhex(const std::string& text) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) out.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return out;
}

// Wine shows the Linux root as drive Z:.
std::optional<fs::path> interop_dir() {
    auto dir = platform::environment_variable("QUILLPAD_INTEROP_DIR");
    if (!dir || dir->empty()) return std::nullopt;
#ifdef _WIN32
    if (dir->front() == '/') dir = "Z:" + *dir;
#endif
    return fs::path(std::u8string(dir->begin(), dir->end()));
}

Bytes derive(ByteView salt) { return argon2id_raw(kIterations, kMemoryKiB, 1, bytes_of(kPassword), salt, 32); }

TEST(Interop, SealsABlobForTheOtherSystem) {
    const auto dir = interop_dir();
    if (!dir) GTEST_SKIP() << "QUILLPAD_INTEROP_DIR is not set";
    Bytes salt(16), nonce(kGcmNonceSize);
    random_bytes(salt);
    random_bytes(nonce);
    const Bytes key = derive(salt);
    const Bytes sealed = aes256gcm_seal(key, nonce, bytes_of(kAad), bytes_of(plain_text_of(kThisSystem)));
    std::ofstream out(*dir / (std::string(kThisSystem) + ".blob"), std::ios::binary);
    out << hex(salt) << '\n' << hex(key) << '\n' << hex(nonce) << '\n' << hex(sealed) << '\n';
    ASSERT_TRUE(out.good());
}

TEST(Interop, OpensTheBlobOfTheOtherSystem) {
    const auto dir = interop_dir();
    if (!dir) GTEST_SKIP() << "QUILLPAD_INTEROP_DIR is not set";
    std::ifstream in(*dir / (std::string(kOtherSystem) + ".blob"), std::ios::binary);
    if (!in) {
        if (platform::environment_variable("QUILLPAD_INTEROP_REQUIRED")) FAIL() << "no blob from " << kOtherSystem;
        GTEST_SKIP() << "no blob from " << kOtherSystem << " yet";
    }
    std::string salt, key, nonce, sealed;
    std::getline(in, salt) && std::getline(in, key) && std::getline(in, nonce) && std::getline(in, sealed);
    // The same password and salt give the same key bytes on both systems.
    EXPECT_EQ(hex(derive(unhex(salt))), key);
    const auto opened = aes256gcm_open(derive(unhex(salt)), unhex(nonce), bytes_of(kAad), unhex(sealed));
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->begin(), opened->end()), plain_text_of(kOtherSystem));
}

}  // namespace
}  // namespace quillpad::crypto
