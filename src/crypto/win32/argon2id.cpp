// Argon2id (version 0x13, RFC 9106) for the Windows side, over libsodium's
// BLAKE2b. libsodium's own Argon2id takes one lane and 16-byte salts only,
// and the vault's note key uses a longer salt; this computes any lane count
// (one lane after another, in a single thread) and any salt of 8 bytes or
// more. tests/crypto_vectors.hpp holds the reference tool's answers.
#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "crypto/crypto.hpp"

// libsodium's declarations (its package ships the DLL without headers).
extern "C" int sodium_init(void);
extern "C" int crypto_generichash_blake2b(unsigned char* out, size_t outlen, const unsigned char* in,
                                          unsigned long long inlen, const unsigned char* key, size_t keylen);

namespace quillpad::crypto {
namespace {

constexpr std::size_t kBlockWords = 128;  // 1024 bytes
constexpr uint32_t kSyncPoints = 4;
constexpr uint32_t kVersion = 0x13;
constexpr uint32_t kTypeId = 2;
// libsodium's BLAKE2b gives 16 to 64 bytes.
constexpr std::size_t kBlakeMin = 16;
constexpr std::size_t kBlakeMax = 64;

using Block = std::array<uint64_t, kBlockWords>;

[[noreturn]] void refused(const char* what) { throw CryptoError(CryptoError::Kind::Refused, what); }

void blake2b(uint8_t* out, std::size_t length, const Bytes& in) {
    static const bool started = sodium_init() >= 0;
    if (!started || crypto_generichash_blake2b(out, length, in.data(), in.size(), nullptr, 0) != 0)
        throw CryptoError(CryptoError::Kind::Resources, "BLAKE2b failed");
}

void append_le32(Bytes& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void append_counted(Bytes& out, ByteView bytes) {
    append_le32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

// H': BLAKE2b stretched to `length` bytes.
Bytes long_hash(std::size_t length, ByteView input) {
    Bytes first;
    append_le32(first, static_cast<uint32_t>(length));
    first.insert(first.end(), input.begin(), input.end());
    Bytes out(length);
    if (length <= kBlakeMax) {
        blake2b(out.data(), length, first);
        return out;
    }
    Bytes v(kBlakeMax);
    blake2b(v.data(), kBlakeMax, first);
    std::size_t done = 0;
    while (length - done > kBlakeMax) {
        std::copy_n(v.begin(), kBlakeMax / 2, out.begin() + static_cast<std::ptrdiff_t>(done));
        done += kBlakeMax / 2;
        const Bytes previous = v;
        blake2b(v.data(), std::min(kBlakeMax, length - done), previous);
        v.resize(std::min(kBlakeMax, length - done));
    }
    std::copy(v.begin(), v.end(), out.begin() + static_cast<std::ptrdiff_t>(done));
    return out;
}

Block block_from_bytes(const Bytes& bytes) {
    Block block{};
    for (std::size_t i = 0; i < kBlockWords; ++i)
        for (int b = 7; b >= 0; --b) block[i] = (block[i] << 8) | bytes[i * 8 + static_cast<std::size_t>(b)];
    return block;
}

Bytes bytes_from_block(const Block& block) {
    Bytes bytes(kBlockWords * 8);
    for (std::size_t i = 0; i < kBlockWords; ++i)
        for (std::size_t b = 0; b < 8; ++b) bytes[i * 8 + b] = static_cast<uint8_t>(block[i] >> (8 * b));
    return bytes;
}

uint64_t rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }
uint64_t blamka(uint64_t x, uint64_t y) { return x + y + 2 * (x & 0xFFFFFFFFu) * (y & 0xFFFFFFFFu); }

void mix(uint64_t& a, uint64_t& b, uint64_t& c, uint64_t& d) {
    a = blamka(a, b);
    d = rotr(d ^ a, 32);
    c = blamka(c, d);
    b = rotr(b ^ c, 24);
    a = blamka(a, b);
    d = rotr(d ^ a, 16);
    c = blamka(c, d);
    b = rotr(b ^ c, 63);
}

// BLAKE2b's round without a message, on the 16 words `at` picks from `r`.
template <typename At>
void blake_round(Block& r, At at) {
    auto w = [&](int i) -> uint64_t& { return r[at(i)]; };
    mix(w(0), w(4), w(8), w(12));
    mix(w(1), w(5), w(9), w(13));
    mix(w(2), w(6), w(10), w(14));
    mix(w(3), w(7), w(11), w(15));
    mix(w(0), w(5), w(10), w(15));
    mix(w(1), w(6), w(11), w(12));
    mix(w(2), w(7), w(8), w(13));
    mix(w(3), w(4), w(9), w(14));
}

// The compression G(prev, ref), into `next` or XORed onto it.
void compress(const Block& prev, const Block& ref, Block& next, bool xor_into) {
    Block r;
    for (std::size_t i = 0; i < kBlockWords; ++i) r[i] = prev[i] ^ ref[i];
    Block keep = r;
    if (xor_into)
        for (std::size_t i = 0; i < kBlockWords; ++i) keep[i] ^= next[i];
    for (std::size_t row = 0; row < 8; ++row) blake_round(r, [row](int i) { return 16 * row + static_cast<std::size_t>(i); });
    for (std::size_t col = 0; col < 8; ++col)
        blake_round(r, [col](int i) { return 2 * col + 16 * static_cast<std::size_t>(i / 2) + static_cast<std::size_t>(i % 2); });
    for (std::size_t i = 0; i < kBlockWords; ++i) next[i] = keep[i] ^ r[i];
}

struct Shape {
    uint32_t passes;
    uint32_t lanes;
    uint32_t lane_length;
    uint32_t segment_length;
    uint32_t blocks() const { return lanes * lane_length; }
};

struct Position {
    uint32_t pass;
    uint32_t lane;
    uint32_t slice;
    uint32_t index;
};

// Where in the reference lane a block's reference falls.
uint32_t reference_index(const Shape& shape, const Position& at, uint32_t pseudo_rand, bool same_lane) {
    uint32_t area;
    if (at.pass == 0) {
        const uint32_t before = at.slice * shape.segment_length;
        area = same_lane ? before + at.index - 1 : before - (at.index == 0 ? 1 : 0);
    } else {
        const uint32_t before = shape.lane_length - shape.segment_length;
        area = same_lane ? before + at.index - 1 : before - (at.index == 0 ? 1 : 0);
    }
    uint64_t relative = pseudo_rand;
    relative = (relative * relative) >> 32;
    relative = area - 1 - ((area * relative) >> 32);
    const uint32_t start =
        (at.pass == 0 || at.slice == kSyncPoints - 1) ? 0 : (at.slice + 1) * shape.segment_length;
    return static_cast<uint32_t>((start + relative) % shape.lane_length);
}

// The data-independent addresses: G(0, G(0, input)) after counting up.
class Addresses {
public:
    Addresses(const Shape& shape, const Position& at) {
        input_[0] = at.pass;
        input_[1] = at.lane;
        input_[2] = at.slice;
        input_[3] = shape.blocks();
        input_[4] = shape.passes;
        input_[5] = kTypeId;
    }
    void next() {
        ++input_[6];
        Block once;
        compress(zero_, input_, once, false);
        compress(zero_, once, addresses_, false);
    }
    uint64_t at(uint32_t index) const { return addresses_[index % kBlockWords]; }

private:
    Block zero_{};
    Block input_{};
    Block addresses_{};
};

void fill_segment(std::vector<Block>& memory, const Shape& shape, Position at) {
    const bool independent = at.pass == 0 && at.slice < kSyncPoints / 2;
    Addresses addresses(shape, at);
    const uint32_t first = (at.pass == 0 && at.slice == 0) ? 2 : 0;
    if (independent && first != 0) addresses.next();
    const uint32_t lane_start = at.lane * shape.lane_length;
    for (uint32_t i = first; i < shape.segment_length; ++i) {
        const uint32_t offset = at.slice * shape.segment_length + i;
        const uint32_t previous = lane_start + (offset == 0 ? shape.lane_length - 1 : offset - 1);
        if (independent && i % kBlockWords == 0) addresses.next();
        const uint64_t pseudo_rand = independent ? addresses.at(i) : memory[previous][0];
        const uint32_t ref_lane =
            (at.pass == 0 && at.slice == 0) ? at.lane : static_cast<uint32_t>((pseudo_rand >> 32) % shape.lanes);
        at.index = i;
        const uint32_t ref_index =
            reference_index(shape, at, static_cast<uint32_t>(pseudo_rand), ref_lane == at.lane);
        compress(memory[previous], memory[ref_lane * shape.lane_length + ref_index], memory[lane_start + offset],
                 at.pass != 0);
    }
}

Bytes initial_hash(const Shape& shape, uint32_t memory_kib, ByteView password, ByteView salt, std::size_t length) {
    Bytes input;
    for (uint32_t value : {shape.lanes, static_cast<uint32_t>(length), memory_kib, shape.passes, kVersion, kTypeId})
        append_le32(input, value);
    append_counted(input, password);
    append_counted(input, salt);
    append_le32(input, 0);  // no secret
    append_le32(input, 0);  // no associated data
    Bytes h0(kBlakeMax);
    blake2b(h0.data(), h0.size(), input);
    wipe(input);
    return h0;
}

void check_arguments(uint32_t iterations, uint32_t memory_kib, uint32_t lanes, ByteView password, ByteView salt,
                     std::size_t length) {
    constexpr auto kMax32 = std::numeric_limits<uint32_t>::max();
    if (lanes < 1 || lanes > 0xFFFFFF) refused("Argon2id lane count out of range");
    if (iterations < 1) refused("Argon2id needs one pass at least");
    if (memory_kib < 2 * kSyncPoints * lanes) refused("Argon2id memory too little");
    if (salt.size() < 8 || salt.size() > kMax32) refused("Argon2id salt too short or too long");
    if (password.size() > kMax32) refused("Argon2id password too long");
    if (length < kBlakeMin || length > kMax32) refused("Argon2id output too short for libsodium's BLAKE2b");
}

}  // namespace

Bytes argon2id_raw(uint32_t iterations, uint32_t memory_kib, uint32_t lanes, ByteView password, ByteView salt,
                   std::size_t length) {
    check_arguments(iterations, memory_kib, lanes, password, salt, length);
    const uint32_t segment = memory_kib / (kSyncPoints * lanes);
    const Shape shape{iterations, lanes, segment * kSyncPoints, segment};
    Bytes h0 = initial_hash(shape, memory_kib, password, salt, length);
    std::vector<Block> memory;
    try {
        memory.resize(shape.blocks());
    } catch (const std::bad_alloc&) {
        throw CryptoError(CryptoError::Kind::Resources, "Argon2id memory allocation failed");
    }
    for (uint32_t lane = 0; lane < lanes; ++lane) {
        for (uint32_t index = 0; index < 2; ++index) {
            Bytes seed = h0;
            append_le32(seed, index);
            append_le32(seed, lane);
            memory[lane * shape.lane_length + index] = block_from_bytes(long_hash(kBlockWords * 8, seed));
            wipe(seed);
        }
    }
    wipe(h0);
    for (uint32_t pass = 0; pass < iterations; ++pass)
        for (uint32_t slice = 0; slice < kSyncPoints; ++slice)
            for (uint32_t lane = 0; lane < lanes; ++lane) fill_segment(memory, shape, {pass, lane, slice, 0});
    Block last = memory[shape.lane_length - 1];
    for (uint32_t lane = 1; lane < lanes; ++lane)
        for (std::size_t i = 0; i < kBlockWords; ++i) last[i] ^= memory[lane * shape.lane_length + shape.lane_length - 1][i];
    Bytes last_bytes = bytes_from_block(last);
    Bytes out = long_hash(length, last_bytes);
    wipe(last_bytes);
    wipe({reinterpret_cast<uint8_t*>(memory.data()), memory.size() * sizeof(Block)});
    return out;
}

}  // namespace quillpad::crypto
