/*
 * The text functions take UTF-8, turn it into UTF-16 for ICU with toUtf16, and turn the result
 * back with toUtf8. ICU calls that produce strings run twice: once without a buffer to learn the
 * length, then into a string of exactly that size. Trimming and splitting go through scalars and
 * utf8 instead, so they work on whole code points. Grapheme functions slice the UTF-16 text at the
 * offsets found by clusterBoundaries. A failed conversion, normalisation or break lookup throws
 * std::runtime_error.
 */
#include "model/lock/UnicodeText.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <clocale>
#include <memory>
#include <stdexcept>

namespace ovl::unicode {
namespace {

std::u16string toUtf16(std::string_view text)
{
    if (text.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), 0xFFFD, nullptr, &status);
    std::u16string out(std::size_t(length), u'\0');
    // The measuring call ends with U_BUFFER_OVERFLOW_ERROR because it had no room, and ICU
    // functions return at once when handed a failed status. Without this reset the second call
    // would write nothing.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), length, &length, text.data(), int32_t(text.size()), 0xFFFD, nullptr,
                         &status);
    // The buffer is exactly full, with no room for a terminator. ICU reports that as a warning,
    // which U_FAILURE does not count as a failure.
    if (U_FAILURE(status))
        throw std::runtime_error("Text could not be converted from UTF-8.");
    return out;
}

// The reverse of toUtf16, with the same measure, reset and write steps. An unpaired surrogate has
// no UTF-8 form and comes out as U+FFFD.
std::string toUtf8(std::u16string_view text)
{
    if (text.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(nullptr, 0, &length, text.data(), int32_t(text.size()), 0xFFFD, nullptr, &status);
    std::string out(std::size_t(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), length, &length, text.data(), int32_t(text.size()), 0xFFFD, nullptr,
                       &status);
    if (U_FAILURE(status))
        throw std::runtime_error("Text could not be converted to UTF-8.");
    return out;
}

// The normalizer passed in decides the form. The length is measured first because it can grow:
// U+00E9 is one unit, but two (U+0065 U+0301) in NFD.
std::u16string normalize(const UNormalizer2* normalizer, const std::u16string& text)
{
    if (text.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = unorm2_normalize(normalizer, text.data(), int32_t(text.size()), nullptr, 0, &status);
    std::u16string out(std::size_t(length), u'\0');
    status = U_ZERO_ERROR;
    unorm2_normalize(normalizer, text.data(), int32_t(text.size()), out.data(), length, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("Text could not be normalised.");
    return out;
}

// Wraps ICU's getters so that their status is checked in one place. ICU owns the returned object,
// so callers must not close it.
const UNormalizer2* instance(const UNormalizer2* (*get)(UErrorCode*))
{
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = get(&status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode normalisation data is unavailable.");
    return normalizer;
}

// A template so that a lambda with captures, such as the locale in lowerCasedForCurrentLocale, can
// be passed. `convert` is called twice with the same text and must give the same length both
// times; that length may differ from the input's, as "ß" in upper case becomes the two units "SS".
template <class Convert> std::u16string convertCase(const std::u16string& text, Convert convert)
{
    if (text.empty())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = convert(nullptr, 0, text.data(), int32_t(text.size()), &status);
    std::u16string out(std::size_t(length), u'\0');
    status = U_ZERO_ERROR;
    convert(out.data(), length, text.data(), int32_t(text.size()), &status);
    if (U_FAILURE(status))
        throw std::runtime_error("Text case could not be converted.");
    return out;
}

// Replaces only characters whose decomposition type is wide or narrow, so U+FF21 becomes "A" while
// other compatibility characters, such as the "fi" ligature U+FB01, stay as they are. Full NFKC
// would change those too.
std::u16string foldWidth(const std::u16string& text)
{
    const UNormalizer2* nfkc = instance(unorm2_getNFKCInstance);
    std::u16string out;
    out.reserve(text.size());
    for (int32_t i = 0; i < int32_t(text.size());) {
        UChar32 c;
        U16_NEXT(text.data(), i, int32_t(text.size()), c);
        const int type = u_getIntPropertyValue(c, UCHAR_DECOMPOSITION_TYPE);
        if (type == U_DT_WIDE || type == U_DT_NARROW) {
            UChar mapped[8];
            UErrorCode status = U_ZERO_ERROR;
            // Asks for the mapping of this one character. If there is none or the call fails,
            // control falls through and the character is copied unchanged.
            int32_t n = unorm2_getRawDecomposition(nfkc, c, mapped, 8, &status);
            if (U_SUCCESS(status) && n > 0) {
                out.append(mapped, std::size_t(n));
                continue;
            }
        }
        UChar units[2];
        int32_t n = 0;
        // This macro does no bounds check; two units are enough for any code point, as U+1F600
        // becomes D83D DE00.
        U16_APPEND_UNSAFE(units, n, c);
        out.append(units, std::size_t(n));
    }
    return out;
}

// Decomposes first so that an accent inside a precomposed letter becomes a separate mark that can
// be dropped. Only non-spacing marks go; spacing and enclosing marks stay. The result is still
// decomposed, and fold composes it again.
std::u16string stripMarks(const std::u16string& text)
{
    std::u16string decomposed = normalize(instance(unorm2_getNFDInstance), text);
    std::u16string out;
    out.reserve(decomposed.size());
    for (int32_t i = 0; i < int32_t(decomposed.size());) {
        UChar32 c;
        int32_t start = i;
        U16_NEXT(decomposed.data(), i, int32_t(decomposed.size()), c);
        if (u_charType(c) == U_NON_SPACING_MARK)
            continue;
        // Copies the units from `start` to the advanced `i`, so a surrogate pair is kept whole.
        out.append(decomposed, std::size_t(start), std::size_t(i - start));
    }
    return out;
}

// Lets unique_ptr close the iterator on each way out, the throw included.
struct BreakIteratorCloser {
    void operator()(UBreakIterator* it) const { ubrk_close(it); }
};

// Offsets (in UTF-16 units) of the cluster boundaries of `text`, starting with 0.
std::vector<int32_t> clusterBoundaries(const std::u16string& text)
{
    // The leading 0 is there even for empty text, which lets graphemeCount subtract one without
    // wrapping.
    std::vector<int32_t> boundaries{0};
    if (text.empty())
        return boundaries;
    UErrorCode status = U_ZERO_ERROR;
    // The iterator reads the text's own buffer rather than a copy, so `text` must stay alive and
    // unchanged while it is in use.
    std::unique_ptr<UBreakIterator, BreakIteratorCloser> it(
        ubrk_open(UBRK_CHARACTER, "", text.data(), int32_t(text.size()), &status));
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode break data is unavailable.");
    ubrk_first(it.get());
    // The end of the text is reported as a boundary before UBRK_DONE. For "e", U+0301, "x" the
    // result is 0, 2, 3: two clusters.
    for (int32_t b = ubrk_next(it.get()); b != UBRK_DONE; b = ubrk_next(it.get()))
        boundaries.push_back(b);
    return boundaries;
}

} // namespace

std::string nfc(std::string_view text)
{
    return toUtf8(normalize(instance(unorm2_getNFCInstance), toUtf16(text)));
}

// Width goes first because the half-width voiced mark U+FF9E becomes the combining mark U+3099,
// which stripMarks can then remove. With the default options "É" becomes "é", then "e". The final
// NFC step runs even with all options off.
std::string fold(std::string_view text, Folding options)
{
    std::u16string value = toUtf16(text);
    if (options.widthInsensitive)
        value = foldWidth(value);
    if (options.caseInsensitive)
        value =
            convertCase(value, [](UChar* dest, int32_t cap, const UChar* src, int32_t len, UErrorCode* st) {
                return u_strFoldCase(dest, cap, src, len, U_FOLD_CASE_DEFAULT, st);
            });
    if (options.diacriticInsensitive)
        value = stripMarks(value);
    return toUtf8(normalize(instance(unorm2_getNFCInstance), value));
}

std::string lowerCasedForCurrentLocale(std::string_view text)
{
    // Only the language part of the C library's locale name matters for case rules.
    std::string locale;
    // A null argument only queries the locale. Encoding and modifier are cut off, so "tr_TR.UTF-8"
    // gives "tr_TR"; a name with neither is kept whole.
    if (const char* name = std::setlocale(LC_CTYPE, nullptr);
        name && std::string_view(name) != "C" && std::string_view(name) != "POSIX")
        locale = std::string(name).substr(0, std::string(name).find_first_of(".@"));
    return toUtf8(convertCase(toUtf16(text),
                              [&](UChar* dest, int32_t cap, const UChar* src, int32_t len, UErrorCode* st) {
                                  return u_strToLower(dest, cap, src, len, locale.c_str(), st);
                              }));
}

std::string upperCased(std::string_view text)
{
    return toUtf8(
        convertCase(toUtf16(text), [](UChar* dest, int32_t cap, const UChar* src, int32_t len,
                                      UErrorCode* st) { return u_strToUpper(dest, cap, src, len, "", st); }));
}

bool isWhitespaceOrNewline(char32_t c)
{
    // These are control characters by category, so the check below would miss them.
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85)
        return true;
    const int type = u_charType(UChar32(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// A surrogate pair becomes one element. Since toUtf16 has already replaced malformed input, no
// lone surrogate can appear here.
std::u32string scalars(std::string_view text)
{
    std::u16string units = toUtf16(text);
    std::u32string out;
    out.reserve(units.size());
    for (int32_t i = 0; i < int32_t(units.size());) {
        UChar32 c;
        U16_NEXT(units.data(), i, int32_t(units.size()), c);
        out.push_back(char32_t(c));
    }
    return out;
}

std::string utf8(std::u32string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        // Surrogates and values past U+10FFFF cannot be encoded in UTF-8, so they are replaced
        // before a length is chosen.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // For example, U+20AC gives E2 82 AC: the top four bits, then two groups of six.
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string trimWhitespaceAndNewlines(std::string_view text)
{
    std::u32string value = scalars(text);
    std::size_t begin = 0, end = value.size();
    while (begin < end && isWhitespaceOrNewline(value[begin]))
        ++begin;
    // Stopping at `begin` keeps text made only of white space from running below it; the result is
    // then empty.
    while (end > begin && isWhitespaceOrNewline(value[end - 1]))
        --end;
    return utf8(std::u32string_view(value).substr(begin, end - begin));
}

std::vector<std::string> splitAtWhitespace(std::string_view text)
{
    std::vector<std::string> pieces;
    std::u32string piece;
    for (char32_t c : scalars(text)) {
        if (isWhitespaceOrNewline(c)) {
            // In a run of separators only the first finds a filled piece, so "a  b" gives two
            // pieces.
            if (!piece.empty())
                pieces.push_back(utf8(piece));
            piece.clear();
        } else {
            piece.push_back(c);
        }
    }
    // The last piece has no separator after it to push it.
    if (!piece.empty())
        pieces.push_back(utf8(piece));
    return pieces;
}

std::size_t graphemeCount(std::string_view text)
{
    return clusterBoundaries(toUtf16(text)).size() - 1;
}

std::string graphemePrefix(std::string_view text, std::size_t maxClusters, std::size_t maxBytes)
{
    const std::u16string units = toUtf16(text);
    const std::vector<int32_t> boundaries = clusterBoundaries(units);
    std::string kept;
    // Cluster i lies between boundaries i - 1 and i, so counting starts at 1 and a `maxClusters`
    // of 0 keeps nothing.
    for (std::size_t i = 1; i < boundaries.size() && i <= maxClusters; ++i) {
        std::string cluster = toUtf8(std::u16string_view(units).substr(
            std::size_t(boundaries[i - 1]), std::size_t(boundaries[i] - boundaries[i - 1])));
        // Stops at the first cluster that does not fit, even if a later one would, so the result
        // stays a true prefix. With 3 bytes, "aéé" gives "aé" (1 + 2).
        if (kept.size() + cluster.size() > maxBytes)
            break;
        kept += cluster;
    }
    return kept;
}

} // namespace ovl::unicode
