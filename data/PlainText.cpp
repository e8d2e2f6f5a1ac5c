/*
 * Works on decoded scalars rather than bytes, because in UTF-8 the bytes 0x80 to 0x9f also occur
 * inside ordinary characters.
 */
#include "data/PlainText.h"

#include "model/lock/UnicodeText.h"

namespace ovl {

std::string withControlCharactersAsBlanks(std::string_view text)
{
    std::u32string scalars = unicode::scalars(text);
    for (char32_t& c : scalars)
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x2028 || c == 0x2029)
            c = U' ';
    return unicode::utf8(scalars);
}

} // namespace ovl
