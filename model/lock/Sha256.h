#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace ovl {

// SHA-256 of our own. The runtime library checks lock secrets inside foreign
// processes, where it must not rely on whatever libcrypto the host has loaded.
class Sha256 {
public:
    static constexpr std::size_t kDigestSize = 32;
    static constexpr std::size_t kBlockSize = 64;
    using Digest = std::array<std::uint8_t, kDigestSize>;

    Sha256();
    void update(std::span<const std::uint8_t> bytes);
    Digest finish();

    static Digest hash(std::span<const std::uint8_t> bytes);

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> m_state;
    std::array<std::uint8_t, kBlockSize> m_buffer{};
    std::size_t m_buffered = 0;
    std::uint64_t m_length = 0;
};

// HMAC-SHA256 with the key's inner and outer states prepared once, so that the
// many rounds of a key derivation hash only the message part.
class HmacSha256 {
public:
    explicit HmacSha256(std::span<const std::uint8_t> key);
    Sha256::Digest mac(std::span<const std::uint8_t> message) const;

private:
    Sha256 m_inner;
    Sha256 m_outer;
};

// PBKDF2 with HMAC-SHA256 (RFC 8018) filling `output`. Refuses (returns false,
// output untouched) a round count below 1 or above the 32-bit range, which the
// key derivation of lock secrets cannot express either.
bool pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                      std::int64_t rounds, std::span<std::uint8_t> output);

} // namespace ovl
