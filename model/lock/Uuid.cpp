/*
 * Converts UUIDs between 16 bytes and 36 characters of text, and makes new ones from secure random
 * bytes. The dashes parse expects at characters 8, 13, 18 and 23 are those toString writes before
 * bytes 4, 6, 8 and 10.
 */
#include "model/lock/Uuid.h"

#include "model/lock/SecureRandom.h"

#include <stdexcept>

namespace ovl {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDashPosition(std::size_t i)
{
    return i == 8 || i == 13 || i == 18 || i == 23;
}

} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    Bytes bytes{};
    std::size_t nibble = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (isDashPosition(i)) {
            if (text[i] != '-')
                return std::nullopt;
            continue;
        }
        int v = hexValue(text[i]);
        if (v < 0)
            return std::nullopt;
        // The first digit of a pair is shifted up when the second arrives: "4F" gives 0x04, then
        // 0x4F. The 32 digits fill the 16 bytes exactly.
        bytes[nibble / 2] = std::uint8_t(bytes[nibble / 2] << 4 | v);
        ++nibble;
    }
    return Uuid(bytes);
}

Uuid Uuid::random()
{
    Bytes bytes;
    if (!fillSecureRandom(bytes))
        throw std::runtime_error("The system\u2019s random source failed.");
    // Marks version 4 in the high half of byte 6 (0xAB becomes 0x4B) and the variant in the top
    // two bits of byte 8.
    bytes[6] = std::uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3f) | 0x80);
    return Uuid(bytes);
}

std::string Uuid::toString() const
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out += '-';
        out += kDigits[m_bytes[i] >> 4];
        out += kDigits[m_bytes[i] & 15];
    }
    return out;
}

} // namespace ovl
