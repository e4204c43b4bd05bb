// The crypto interface against known answers, in both the Linux and the
// Windows suite.
#include <gtest/gtest.h>

#include "crypto/crypto.hpp"
#include "crypto_vectors.hpp"

namespace quillpad::crypto {
namespace {

using testing::from_hex;
using testing::from_text;

Bytes bytes_of(const Digest& digest) { return {digest.begin(), digest.end()}; }

TEST(Crypto, HashesMatchKnownAnswers) {
    EXPECT_EQ(bytes_of(sha256(from_text("abc"))), from_hex(testing::kSha256OfAbc));
    EXPECT_EQ(bytes_of(hmac_sha256(from_text("Jefe"), from_text("what do ya want for nothing?"))),
              from_hex(testing::kHmacJefe));
    const Bytes ikm(22, 0x0b);
    EXPECT_EQ(hkdf_sha256(ikm, from_hex("000102030405060708090a0b0c"), from_hex("f0f1f2f3f4f5f6f7f8f9"), 42),
              from_hex(testing::kHkdfCase1));
}

TEST(Crypto, GcmSealsAndOpensKnownAnswers) {
    for (const auto& v : testing::kGcmVectors) {
        const Bytes key = from_hex(v.key), nonce = from_hex(v.nonce), aad = from_hex(v.aad);
        EXPECT_EQ(aes256gcm_seal(key, nonce, aad, from_hex(v.plain)), from_hex(v.sealed)) << v.sealed;
        EXPECT_EQ(aes256gcm_open(key, nonce, aad, from_hex(v.sealed)), from_hex(v.plain)) << v.sealed;
    }
}

TEST(Crypto, GcmRefusesAnyChange) {
    const auto& v = testing::kGcmVectors[2];
    const Bytes key = from_hex(v.key), nonce = from_hex(v.nonce), aad = from_hex(v.aad), sealed = from_hex(v.sealed);
    auto flipped = [](Bytes bytes, std::size_t at) {
        bytes[at] ^= 0x01;
        return bytes;
    };
    EXPECT_FALSE(aes256gcm_open(flipped(key, 0), nonce, aad, sealed));
    EXPECT_FALSE(aes256gcm_open(key, flipped(nonce, 11), aad, sealed));
    EXPECT_FALSE(aes256gcm_open(key, nonce, flipped(aad, 5), sealed));
    EXPECT_FALSE(aes256gcm_open(key, nonce, {}, sealed));
    EXPECT_FALSE(aes256gcm_open(key, nonce, aad, flipped(sealed, 0)));
    EXPECT_FALSE(aes256gcm_open(key, nonce, aad, flipped(sealed, sealed.size() - 1)));
    EXPECT_FALSE(aes256gcm_open(key, nonce, aad, Bytes(sealed.begin(), sealed.end() - 1)));
    EXPECT_FALSE(aes256gcm_open(key, nonce, aad, Bytes(15)));
}

// An empty text has its tag checked too: a forger needs no cipher text.
TEST(Crypto, GcmChecksTheTagOfAnEmptyText) {
    const Bytes key(32, 7), nonce(12, 1), aad = from_text("QPN2id");
    const Bytes sealed = aes256gcm_seal(key, nonce, aad, {});
    ASSERT_EQ(sealed.size(), 16u);
    EXPECT_EQ(aes256gcm_open(key, nonce, aad, sealed), Bytes{});
    EXPECT_FALSE(aes256gcm_open(key, nonce, aad, Bytes(16, 0)));
    EXPECT_FALSE(aes256gcm_open(key, nonce, from_text("QPN2other"), sealed));
}

TEST(Crypto, GcmRefusesWrongSizes) {
    const Bytes plain = from_text("便签");
    EXPECT_THROW(aes256gcm_seal(Bytes(16), Bytes(12), {}, plain), CryptoError);
    EXPECT_THROW(aes256gcm_seal(Bytes(32), Bytes(16), {}, plain), CryptoError);
}

TEST(Crypto, Argon2idMatchesKnownAnswers) {
    for (const auto& v : testing::kArgon2Vectors) {
        EXPECT_EQ(argon2id_raw(v.iterations, v.memory_kib, v.lanes, from_text(v.password), from_text(v.salt),
                               from_hex(v.hash).size()),
                  from_hex(v.hash))
            << v.password;
    }
}

TEST(Crypto, RandomBytesDiffer) {
    Bytes a(32), b(32);
    random_bytes(a);
    random_bytes(b);
    EXPECT_NE(a, b);
    EXPECT_NE(a, Bytes(32));
}

TEST(Crypto, ConstantTimeEquality) {
    EXPECT_TRUE(equal_in_constant_time(from_text("abc"), from_text("abc")));
    EXPECT_FALSE(equal_in_constant_time(from_text("abc"), from_text("abd")));
    EXPECT_FALSE(equal_in_constant_time(from_text("abc"), from_text("ab")));
}

}  // namespace
}  // namespace quillpad::crypto
