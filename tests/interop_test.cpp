// A sync record file carrying a sealed blob, written by the Linux build,
// reads and opens in the Windows build, and back.
// scripts/test.sh runs the sealing half of one suite, then the other suite
// whole, then the opening half of the first, all with QUILLPAD_INTEROP_DIR
// naming one folder; without that variable both tests skip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "crypto/crypto.hpp"
#include "crypto_vectors.hpp"
#include "interop_files.hpp"
#include "sync/sync_record.hpp"

namespace quillpad::crypto {
namespace {

namespace fs = std::filesystem;

using testing::hex;
using testing::interop_dir;
using testing::kOtherSystem;
using testing::kThisSystem;

// The vault's own costs.
constexpr uint32_t kIterations = 2, kMemoryKiB = 19456;
const std::string kPassword = "跨系统 密码";
const std::string kAad = "quillpad interop";

Bytes bytes_of(const std::string& text) { return {text.begin(), text.end()}; }
std::string plain_text_of(const std::string& system) { return "来自 " + system + " 的便签 ✓"; }

// A note as the other system's sync pass would write it, carrying the
// sealed blob in base64.
sync::SyncRecord record_of(const std::string& system, const std::string& cipher) {
    sync::SyncRecord record;
    record.note.id = "interop-" + system;
    record.note.content = "";
    record.note.color = "mint";
    record.note.x = 12.5;
    record.note.group_id = "组 1";
    record.note.encrypted = true;
    record.note.device = system + " 电脑";
    record.note.remind_at = 1767225600000;
    record.note.created_at = 1767225600000;
    record.note.updated_at = 1767225600001;
    record.cipher = cipher;
    record.device_id = "device-" + system;
    return record;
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
    std::ofstream record(*dir / (std::string(kThisSystem) + ".json"), std::ios::binary);
    record << sync::serialize_record(record_of(kThisSystem, sync::encode_base64(sealed)));
    ASSERT_TRUE(record.good());
}

TEST(Interop, OpensTheBlobOfTheOtherSystem) {
    const auto dir = interop_dir();
    if (!dir) GTEST_SKIP() << "QUILLPAD_INTEROP_DIR is not set";
    std::ifstream in(*dir / (std::string(kOtherSystem) + ".blob"), std::ios::binary);
    if (!in) {
        if (testing::other_system_required()) FAIL() << "no blob from " << kOtherSystem;
        GTEST_SKIP() << "no blob from " << kOtherSystem << " yet";
    }
    std::string salt, key, nonce, sealed;
    std::getline(in, salt) && std::getline(in, key) && std::getline(in, nonce) && std::getline(in, sealed);
    // The same password and salt give the same key bytes on both systems.
    EXPECT_EQ(hex(derive(testing::from_hex(salt))), key);
    const auto opened = aes256gcm_open(derive(testing::from_hex(salt)), testing::from_hex(nonce), bytes_of(kAad), testing::from_hex(sealed));
    ASSERT_TRUE(opened);
    EXPECT_EQ(std::string(opened->begin(), opened->end()), plain_text_of(kOtherSystem));

    std::ifstream record_file(*dir / (std::string(kOtherSystem) + ".json"), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(record_file)), std::istreambuf_iterator<char>());
    const auto record = sync::parse_record(text);
    ASSERT_TRUE(record) << text;
    EXPECT_EQ(*record, record_of(kOtherSystem, sync::encode_base64(testing::from_hex(sealed))));
    const auto carried = sync::decode_base64(*record->cipher);
    ASSERT_TRUE(carried);
    EXPECT_TRUE(aes256gcm_open(derive(testing::from_hex(salt)), testing::from_hex(nonce), bytes_of(kAad), *carried));
}

}  // namespace
}  // namespace quillpad::crypto
