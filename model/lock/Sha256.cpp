/*
 * Computes SHA-256 and builds HMAC and PBKDF2 on it. Bytes given to update pass through compress
 * in 64-byte blocks, and a partial block waits in the buffer until more bytes or the padding from
 * finish complete it. HmacSha256 starts two hashes with the padded key and copies them for each
 * message; pbkdf2HmacSha256 calls it once per round for each output block. A Sha256 object serves
 * one message, because finish does not reset the state.
 */
#include "model/lock/Sha256.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace ovl {
namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr std::uint32_t rotr(std::uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

} // namespace

Sha256::Sha256()
    : m_state{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19}
{
}

void Sha256::compress(const std::uint8_t* block)
{
    // The block's 16 big-endian words are stretched to 64, one for each round below. The sums must
    // wrap modulo 2^32, which unsigned arithmetic guarantees.
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    std::uint32_t e = m_state[4], f = m_state[5], g = m_state[6], h = m_state[7];
    for (int i = 0; i < 64; ++i) {
        std::uint32_t t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) +
                           kRoundConstants[std::size_t(i)] + w[i];
        std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
    m_state[4] += e;
    m_state[5] += f;
    m_state[6] += g;
    m_state[7] += h;
}

void Sha256::update(std::span<const std::uint8_t> bytes)
{
    m_length += bytes.size();
    std::size_t at = 0;
    // A partial block from an earlier call is topped up first. If the new bytes do not complete
    // it, they are all stored by then and nothing is left to compress.
    if (m_buffered > 0) {
        std::size_t take = std::min(kBlockSize - m_buffered, bytes.size());
        std::memcpy(m_buffer.data() + m_buffered, bytes.data(), take);
        m_buffered += take;
        at = take;
        if (m_buffered < kBlockSize)
            return;
        compress(m_buffer.data());
        m_buffered = 0;
    }
    for (; at + kBlockSize <= bytes.size(); at += kBlockSize)
        compress(bytes.data() + at);
    // Fewer than 64 bytes remain here, so the buffer is never full between calls; finish relies on
    // that for its padding length.
    if (at < bytes.size()) {
        m_buffered = bytes.size() - at;
        std::memcpy(m_buffer.data(), bytes.data() + at, m_buffered);
    }
}

Sha256::Digest Sha256::finish()
{
    // Taken before the padding goes through update, which adds to m_length too.
    const std::uint64_t bits = m_length * 8;
    std::uint8_t padding[kBlockSize * 2] = {0x80};
    // Padding stops 8 bytes short of a block's end, where the bit length goes. With 3 bytes
    // buffered it is 53 long: 3 + 53 + 8 = 64. With 60 buffered the length no longer fits, so the
    // padding runs into a second block: 60 + 60 + 8 = 128.
    std::size_t padLength = (m_buffered < 56 ? 56 : 120) - m_buffered;
    for (int i = 0; i < 8; ++i)
        padding[padLength + std::size_t(i)] = std::uint8_t(bits >> (56 - 8 * i));
    update({padding, padLength + 8});
    Digest digest;
    for (std::size_t i = 0; i < 8; ++i) {
        digest[4 * i] = std::uint8_t(m_state[i] >> 24);
        digest[4 * i + 1] = std::uint8_t(m_state[i] >> 16);
        digest[4 * i + 2] = std::uint8_t(m_state[i] >> 8);
        digest[4 * i + 3] = std::uint8_t(m_state[i]);
    }
    return digest;
}

Sha256::Digest Sha256::hash(std::span<const std::uint8_t> bytes)
{
    Sha256 sha;
    sha.update(bytes);
    return sha.finish();
}

HmacSha256::HmacSha256(std::span<const std::uint8_t> key)
{
    std::array<std::uint8_t, Sha256::kBlockSize> block{};
    // A key longer than a block is replaced by its digest; a shorter one keeps the zeros behind
    // it.
    if (key.size() > Sha256::kBlockSize) {
        auto digest = Sha256::hash(key);
        std::copy(digest.begin(), digest.end(), block.begin());
    } else {
        std::copy(key.begin(), key.end(), block.begin());
    }
    std::array<std::uint8_t, Sha256::kBlockSize> pad;
    for (std::size_t i = 0; i < pad.size(); ++i)
        pad[i] = block[i] ^ 0x36;
    m_inner.update(pad);
    for (std::size_t i = 0; i < pad.size(); ++i)
        pad[i] = block[i] ^ 0x5c;
    m_outer.update(pad);
}

Sha256::Digest HmacSha256::mac(std::span<const std::uint8_t> message) const
{
    // Works on copies, so the prepared key states stay intact and one object can serve many
    // messages.
    Sha256 inner = m_inner;
    inner.update(message);
    auto innerDigest = inner.finish();
    Sha256 outer = m_outer;
    outer.update(innerDigest);
    return outer.finish();
}

bool pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      std::int64_t rounds, std::span<std::uint8_t> output)
{
    if (rounds < 1 || rounds > std::int64_t{std::numeric_limits<std::uint32_t>::max()})
        return false;
    const HmacSha256 prf(password);
    std::uint32_t blockIndex = 1;
    // Output is made 32 bytes at a time with block numbers from 1: 40 bytes would take all of
    // block 1 and the first 8 of block 2.
    for (std::size_t at = 0; at < output.size(); at += Sha256::kDigestSize, ++blockIndex) {
        std::array<std::uint8_t, 4> index = {std::uint8_t(blockIndex >> 24), std::uint8_t(blockIndex >> 16),
                                             std::uint8_t(blockIndex >> 8), std::uint8_t(blockIndex)};
        std::vector<std::uint8_t> message(salt.begin(), salt.end());
        message.insert(message.end(), index.begin(), index.end());
        Sha256::Digest u = prf.mac(message);
        Sha256::Digest t = u;
        // The mac above is round one, hence the start at 1. Each later round takes the previous
        // result as its message, and all results are XORed into the block.
        for (std::int64_t r = 1; r < rounds; ++r) {
            u = prf.mac(u);
            for (std::size_t k = 0; k < t.size(); ++k)
                t[k] ^= u[k];
        }
        std::size_t take = std::min(Sha256::kDigestSize, output.size() - at);
        std::copy_n(t.begin(), take, output.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return true;
}

} // namespace ovl
