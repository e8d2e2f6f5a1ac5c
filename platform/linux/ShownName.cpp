/*
 * Makes a name fit to show on one line: shownName walks the UTF-8 text with decodeAt, puts a space
 * for each character that breaks a line, and drops invalid bytes, other control characters and
 * direction marks.
 */
#include "platform/ShownName.h"

namespace ovl::platform {

namespace {

// The scalar value of the UTF-8 sequence at `at`, and its length; length 0 when the
// bytes there are no valid sequence (overlong forms and surrogates included).
struct Scalar {
    char32_t value = 0;
    std::size_t length = 0;
};

Scalar decodeAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    std::size_t length = 0;
    char32_t value = 0;
    if (first < 0x80)
        return {first, 1};
    if ((first & 0xE0) == 0xC0) {
        length = 2;
        value = first & 0x1F;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3;
        value = first & 0x0F;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4;
        value = first & 0x07;
    } else {
        return {};
    }
    // Checked before the loop reads on, since a text cut off inside a sequence has no such bytes.
    if (at + length > text.size())
        return {};
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return {};
        value = (value << 6) | (byte(i) & 0x3F);
    }
    // Indexed by length: the smallest value that needs that many bytes. C0 AF decodes to 0x2F,
    // below 0x80, and is refused as overlong.
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return {};
    return {value, length};
}

bool breaksTheLine(char32_t c)
{
    return c == U'\t' || c == U'\n' || c == U'\v' || c == U'\f' || c == U'\r' || c == 0x85 || c == 0x2028 ||
           c == 0x2029;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

bool turnsDirection(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

std::string shownName(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const Scalar scalar = decodeAt(text, at);
        if (scalar.length == 0) {
            // Skips one byte and not the length announced, so in E2 41 the letter A is still kept.
            ++at;
            continue;
        }
        // Tested before isControl, which also matches tabs and line feeds and would drop them,
        // joining the words on either side.
        if (breaksTheLine(scalar.value))
            shown += ' ';
        else if (!isControl(scalar.value) && !turnsDirection(scalar.value))
            shown.append(text.substr(at, scalar.length));
        at += scalar.length;
    }
    return shown;
}

} // namespace ovl::platform
