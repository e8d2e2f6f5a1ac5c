/*
 * Encodes bytes three at a time into four characters and decodes them back, with a 24-bit group
 * held in an integer in between. Decoding reports bad input by returning nothing, while empty
 * input is valid both ways.
 */
#include "model/lock/Base64.h"

namespace ovl {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives the 6-bit value of a character, or -1 outside the alphabet, "=" included; the decoder
// relies on that to spot padding.
int sextet(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The bytes of "Man" form 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        std::uint32_t v = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (std::size_t rest = bytes.size() - i; rest > 0) {
        // One or two bytes are left, and the missing ones count as zero bits: "M" alone becomes
        // "TQ==".
        std::uint32_t v = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const char c = text[i + k];
            int s = sextet(c);
            if (s < 0) {
                // Padding passes only in the last group and its final one or two places. "A==="
                // fails because padding is capped at 2 and its first "=" stands at k = 1.
                if (!(last && c == '=' && k >= 4 - padding))
                    return std::nullopt;
                s = 0;
            }
            v = v << 6 | std::uint32_t(s);
        }
        out.push_back(std::uint8_t(v >> 16));
        // Each "=" stands for one byte less in the last group.
        if (!last || padding < 2)
            out.push_back(std::uint8_t(v >> 8));
        if (!last || padding < 1)
            out.push_back(std::uint8_t(v));
    }
    return out;
}

} // namespace ovl
