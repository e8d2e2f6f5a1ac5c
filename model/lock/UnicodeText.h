#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Unicode rules on UTF-8 text that names and lock secrets rely on. Ombrivel and the
// runtime library must fold and count exactly alike, so both use these functions.
// Malformed UTF-8 is read with U+FFFD in place of each bad sequence.
namespace ovl::unicode {

// Normalization Form C.
std::string nfc(std::string_view text);

// Folding for comparison, without regard to locale: letter case (full case folding),
// diacritics (combining marks removed after canonical decomposition) and, when asked,
// character width (full-width and half-width forms to their ordinary forms). The
// result is in Normalization Form C.
struct Folding {
    bool caseInsensitive = true;
    bool diacriticInsensitive = true;
    bool widthInsensitive = false;
};
std::string fold(std::string_view text, Folding options);

// Lower case under the user's current locale (the C library's LC_CTYPE, else root).
std::string lowerCasedForCurrentLocale(std::string_view text);
// Upper case without a locale ("é" gives "É", "ß" gives "SS").
std::string upperCased(std::string_view text);

// White space and line breaks: separators of categories Zs, Zl and Zp, the
// controls U+0009 to U+000D, and U+0085.
bool isWhitespaceOrNewline(char32_t c);
std::string trimWhitespaceAndNewlines(std::string_view text);
// Pieces between runs of white space and line breaks, empty pieces dropped.
std::vector<std::string> splitAtWhitespace(std::string_view text);

// Unicode scalars of the text.
std::u32string scalars(std::string_view text);
std::string utf8(std::u32string_view scalars);

// User-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);
// The longest prefix of at most `maxClusters` grapheme clusters whose UTF-8 form
// takes at most `maxBytes` bytes; cuts only between clusters.
std::string graphemePrefix(std::string_view text, std::size_t maxClusters, std::size_t maxBytes);

} // namespace ovl::unicode
