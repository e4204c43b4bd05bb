// Notes locked by the vault on one system unlock on the other: the verifier,
// the note key from its own salt domain, the bound and unbound blobs and the
// keyed fingerprints are the same bytes on Linux and on Windows.
// scripts/test.sh runs these as it runs Interop.* (interop_test.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "commands/app_error.hpp"
#include "crypto_vectors.hpp"
#include "interop_files.hpp"
#include "vault/master_key.hpp"
#include "vault/note_cipher.hpp"
#include "vault/note_keys.hpp"

namespace quillpad::vault {
namespace {

using testing::hex;
using testing::interop_dir;
using testing::kOtherSystem;
using testing::kThisSystem;

const std::string kPassword = "保险库 密码 ✓";
std::string note_id_of(const std::string& system) { return "note-" + system; }
std::string text_of(const std::string& system) { return "锁住的便签，来自 " + system; }

// One line each: salt, verifier, bound blob, unbound blob, keyed fingerprint.
struct LockedNote {
    std::string salt, verifier, bound, unbound, fingerprint;
};

std::filesystem::path file_of(const std::filesystem::path& dir, const std::string& system) {
    return dir / (system + ".vault");
}

TEST(VaultInterop, LocksANoteForTheOtherSystem) {
    const auto dir = interop_dir();
    if (!dir) GTEST_SKIP() << "QUILLPAD_INTEROP_DIR is not set";
    const Salt salt = random_salt();
    const NoteKeys keys = derive_note_keys(kPassword, salt);
    std::ofstream out(file_of(*dir, kThisSystem), std::ios::binary);
    out << encode_salt(salt) << '\n'
        << hash_password(kPassword, salt) << '\n'
        << hex(seal(keys.note, text_of(kThisSystem), note_id_of(kThisSystem))) << '\n'
        << hex(seal_unbound(*keys.unbound, text_of(kThisSystem) + " (旧)")) << '\n'
        << keyed_fingerprint(keys, text_of(kThisSystem), true) << '\n';
    ASSERT_TRUE(out.good());
}

TEST(VaultInterop, UnlocksTheNoteOfTheOtherSystem) {
    const auto dir = interop_dir();
    if (!dir) GTEST_SKIP() << "QUILLPAD_INTEROP_DIR is not set";
    std::ifstream in(file_of(*dir, kOtherSystem), std::ios::binary);
    if (!in) {
        if (testing::other_system_required()) FAIL() << "no locked note from " << kOtherSystem;
        GTEST_SKIP() << "no locked note from " << kOtherSystem << " yet";
    }
    LockedNote note;
    std::getline(in, note.salt) && std::getline(in, note.verifier) && std::getline(in, note.bound) &&
        std::getline(in, note.unbound) && std::getline(in, note.fingerprint);

    EXPECT_EQ(verify_password(note.verifier, kPassword), Verdict::Match);
    EXPECT_EQ(verify_password(note.verifier, kPassword + " "), Verdict::Mismatch);
    const auto salt = decode_salt(note.salt);
    ASSERT_TRUE(salt) << note.salt;
    // This system writes the same verifier text for the same salt.
    EXPECT_EQ(hash_password(kPassword, *salt), note.verifier);

    const NoteKeys keys = derive_note_keys(kPassword, *salt);
    const std::string id = note_id_of(kOtherSystem);
    EXPECT_EQ(open_blob(keys, testing::from_hex(note.bound), id), text_of(kOtherSystem));
    EXPECT_EQ(open_blob(keys, testing::from_hex(note.unbound), id), text_of(kOtherSystem) + " (旧)");
    // Bound to its note: under another id it does not open.
    EXPECT_THROW(decrypt(keys.note, testing::from_hex(note.bound), id + "x"), commands::AppError);
    EXPECT_EQ(keyed_fingerprint(keys, text_of(kOtherSystem), true), note.fingerprint);
}

}  // namespace
}  // namespace quillpad::vault
