/*
 * Parses an XML property list held in memory into a tree of libplist nodes, or throws
 * PropertyListError with the byte position where reading stopped. One cursor, m_pos, moves forward
 * over the text: a start tag is read, then parseValue() either turns the element's text into a
 * node or descends into a dictionary or array, which call it again for their contents. Just the
 * XML that property lists need is understood: attributes are checked for form and dropped, and
 * entities declared by the document are unknown.
 */
#include "PropertyListReaders.h"

#include "platform/PropertyListDocument.h"

#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>

namespace ovl::platform::detail {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '.' || c == '-';
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

struct Tag {
    std::string name;
    // Set when the tag closes itself. No end tag follows then, so whoever reads the content must
    // return without looking for one.
    bool selfClosing = false;
};

// A recursive-descent reader for one document. The parsing methods start at m_pos and leave it
// just after what they consumed, so their order of calls is the grammar. Nothing rewinds the
// cursor, so a reader serves for a single call of document().
class XmlReader {
public:
    explicit XmlReader(std::string_view text) : m_text(text) {}

    PlistPtr document()
    {
        // A UTF-8 byte order mark is three bytes long and would otherwise be taken for content
        // before the root element.
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_pos = 3;
        skipMisc(true);
        const Tag root = startTag();
        if (root.name != "plist")
            fail("the document does not start with <plist>");
        if (root.selfClosing)
            fail("<plist> holds no value");
        // From here on a document type declaration is no longer skipped, so one that turns up
        // makes the next tag read fail.
        skipMisc(false);
        PlistPtr value = parseValue(0);
        skipMisc(false);
        endTag("plist");
        skipMisc(false);
        // A second value has already failed in endTag() above; this catches what follows the
        // closed root.
        if (m_pos != m_text.size())
            fail("there is content after </plist>");
        return value;
    }

private:
    // Being noreturn lets parseValue() end in a call to it without a return, and lets data() leave
    // its digit unset on that path.
    [[noreturn]] void fail(const std::string& what) const { throwDamaged(what, m_pos); }

    // Relies on m_pos not passing the end of the text, where substr() would throw. Exactly at the
    // end it compares an empty rest, so the answer is false.
    bool at(std::string_view s) const { return m_text.substr(m_pos).starts_with(s); }

    void skipPast(std::string_view terminator, const char* what)
    {
        const size_t end = m_text.find(terminator, m_pos);
        if (end == std::string_view::npos)
            fail(std::string("an unterminated ") + what);
        m_pos = end + terminator.size();
    }

    // White space, comments and processing instructions; in the prolog also the
    // document type declaration.
    void skipMisc(bool prolog)
    {
        // Repeats because white space, comments and instructions may alternate in any order.
        for (;;) {
            while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
                ++m_pos;
            if (at("<!--"))
                skipPast("-->", "comment");
            else if (at("<?"))
                skipPast("?>", "processing instruction");
            else if (prolog && at("<!DOCTYPE"))
                skipDoctype();
            else
                return;
        }
    }

    // Finds the end of the declaration without interpreting it. A closing angle bracket counts
    // only outside quotes and outside the square brackets of an internal subset, whose own
    // declarations end in the same character. The cursor starts 9 bytes on, past the opening
    // keyword.
    void skipDoctype()
    {
        int brackets = 0;
        char quote = 0;
        for (m_pos += 9; m_pos < m_text.size(); ++m_pos) {
            const char c = m_text[m_pos];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                ++m_pos;
                return;
            }
        }
        fail("an unterminated document type declaration");
    }

    std::string name()
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        if (m_pos == start)
            fail("an element without a name");
        return std::string(m_text.substr(start, m_pos - start));
    }

    Tag startTag()
    {
        // An end tag is refused here, which is how a root element without a value is reported.
        if (!at("<") || at("</"))
            fail("an element was expected");
        ++m_pos;
        Tag tag{name(), false};
        for (;;) {
            while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
                ++m_pos;
            if (at("/>")) {
                m_pos += 2;
                tag.selfClosing = true;
                return tag;
            }
            if (at(">")) {
                ++m_pos;
                return tag;
            }
            // Called just to step over the attribute's name; the result is dropped.
            name();
            if (!at("="))
                fail("an attribute without a value");
            ++m_pos;
            if (m_pos >= m_text.size() || (m_text[m_pos] != '"' && m_text[m_pos] != '\''))
                fail("an unquoted attribute value");
            const char quote = m_text[m_pos++];
            // Searching for the same quote that opened the value lets it contain the other kind of
            // quote, or an angle bracket that would otherwise seem to end the tag.
            const size_t end = m_text.find(quote, m_pos);
            if (end == std::string_view::npos)
                fail("an unterminated attribute value");
            m_pos = end + 1;
        }
    }

    // The caller names the element it opened, so wrongly nested elements, such as an array closed
    // as a dict, fail here.
    void endTag(std::string_view expected)
    {
        if (!at("</"))
            fail("</" + std::string(expected) + "> is missing");
        m_pos += 2;
        if (name() != expected)
            fail("</" + std::string(expected) + "> is missing");
        while (m_pos < m_text.size() && isSpace(m_text[m_pos]))
            ++m_pos;
        if (!at(">"))
            fail("a malformed end tag");
        ++m_pos;
    }

    // Decodes one reference, with m_pos on the ampersand, and appends the character it stands for.
    void entity(std::string& out)
    {
        const size_t end = m_text.find(';', m_pos);
        // The distance is counted from the ampersand, so a stray one is reported here unless a
        // semicolon follows within 12 bytes.
        if (end == std::string_view::npos || end - m_pos > 12)
            fail("a malformed character reference");
        const std::string_view ref = m_text.substr(m_pos + 1, end - m_pos - 1);
        m_pos = end + 1;
        if (ref == "lt")
            out += '<';
        else if (ref == "gt")
            out += '>';
        else if (ref == "amp")
            out += '&';
        else if (ref == "quot")
            out += '"';
        else if (ref == "apos")
            out += '\'';
        else if (ref.size() > 1 && ref[0] == '#') {
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            uint32_t code = 0;
            auto [ptr, ec] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // The tests run left to right, so appendUtf8() writes only once the digits have been
            // read to their end without overflow. It then refuses code points that are not
            // characters. For the decimal reference 8217 it appends E2 80 99.
            if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || code == 0 ||
                !appendUtf8(out, code))
                fail("a malformed character reference");
        } else {
            fail("an unknown entity");
        }
    }

    // The text of an element up to its end tag: characters, references and CDATA;
    // comments are dropped; any element inside is an error.
    std::string text(const Tag& tag)
    {
        std::string out;
        if (tag.selfClosing)
            return out;
        for (;;) {
            if (m_pos >= m_text.size())
                fail("<" + tag.name + "> is not closed");
            const char c = m_text[m_pos];
            // Strings and keys are passed to libplist as C strings, which end at the first NUL.
            if (c == '\0')
                fail("a NUL character in text");
            if (c == '&') {
                entity(out);
            } else if (at("<![CDATA[")) {
                // skipPast() leaves m_pos after the 3-byte terminator, so the length is m_pos - 3
                // - start. A section holding "ab" that opens at 0 has start 9 and ends at 14,
                // which gives 2.
                const size_t start = m_pos + 9;
                skipPast("]]>", "CDATA section");
                out.append(m_text.substr(start, m_pos - 3 - start));
            } else if (at("<!--")) {
                skipPast("-->", "comment");
            } else if (c == '<') {
                // Comments and CDATA were matched above, so this must be the element's own end
                // tag; a nested element fails in endTag().
                endTag(tag.name);
                return out;
            } else {
                out += c;
                ++m_pos;
            }
        }
    }

    PlistPtr parseValue(int depth)
    {
        // The recursion goes through dictionary() and array(), each adding one to the depth. The
        // limit keeps hostile or broken input from exhausting the stack.
        if (depth > kMaximumNesting)
            fail("values are nested too deeply");
        const Tag tag = startTag();
        if (tag.name == "dict")
            return dictionary(tag, depth);
        if (tag.name == "array")
            return array(tag, depth);
        if (tag.name == "string")
            return PlistPtr(libplist().plist_new_string(text(tag).c_str()));
        if (tag.name == "true" || tag.name == "false") {
            // Both the self-closing form and a pair of tags with nothing but white space between
            // them are accepted.
            if (!trimmed(text(tag)).empty())
                fail("<" + tag.name + "> holds text");
            return PlistPtr(libplist().plist_new_bool(tag.name == "true"));
        }
        if (tag.name == "integer")
            return integer(text(tag));
        if (tag.name == "real")
            return real(text(tag));
        if (tag.name == "data")
            return data(text(tag));
        if (tag.name == "date")
            return date(text(tag));
        fail("<" + tag.name + "> is not a property-list value");
    }

    PlistPtr dictionary(const Tag& tag, int depth)
    {
        PlistPtr dict(libplist().plist_new_dict());
        if (tag.selfClosing)
            return dict;
        for (;;) {
            skipMisc(false);
            if (at("</")) {
                endTag("dict");
                return dict;
            }
            // Entries are strict pairs: a key element, then one value, with comments or white
            // space allowed between them.
            const Tag keyTag = startTag();
            if (keyTag.name != "key")
                fail("a dictionary entry without <key>");
            const std::string key = text(keyTag);
            skipMisc(false);
            if (at("</"))
                fail("the key \u201c" + key + "\u201d has no value");
            PlistPtr value = parseValue(depth + 1);
            // release() hands the node over to the dictionary, which frees it with itself.
            libplist().plist_dict_set_item(dict.get(), key.c_str(), value.release());
        }
    }

    PlistPtr array(const Tag& tag, int depth)
    {
        PlistPtr list(libplist().plist_new_array());
        if (tag.selfClosing)
            return list;
        for (;;) {
            skipMisc(false);
            if (at("</")) {
                endTag("array");
                return list;
            }
            PlistPtr value = parseValue(depth + 1);
            libplist().plist_array_append_item(list.get(), value.release());
        }
    }

    // Reads an optional sign, then decimal or 0x hexadecimal digits. Both sign and prefix are
    // taken off by hand, since from_chars accepts neither for an unsigned type. An empty element,
    // a lone sign or a bare 0x leaves no digits and fails.
    PlistPtr integer(const std::string& raw)
    {
        std::string_view s = trimmed(raw);
        bool negative = false;
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
            negative = s[0] == '-';
            s.remove_prefix(1);
        }
        int base = 10;
        if (s.starts_with("0x") || s.starts_with("0X")) {
            base = 16;
            s.remove_prefix(2);
        }
        uint64_t magnitude = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
            fail("a malformed integer");
        // A negative value may reach 2^63 in magnitude, the lowest a signed 64-bit number holds.
        // Positive ones may use the full unsigned range, beyond which from_chars has already
        // reported an error.
        if (negative && magnitude > uint64_t{1} << 63)
            fail("an integer out of range");
        return PlistPtr(libplist().plist_new_uint(negative ? 0 - magnitude : magnitude));
    }

    PlistPtr real(const std::string& raw)
    {
        std::string_view s = trimmed(raw);
        // from_chars takes a leading minus but no plus. It also reads a point as the decimal sign
        // whatever the locale, as the format needs.
        if (!s.empty() && s[0] == '+')
            s.remove_prefix(1);
        double value = 0;
        auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        if (s.empty() || ec != std::errc() || ptr != s.data() + s.size())
            fail("a malformed real number");
        return PlistPtr(libplist().plist_new_real(value));
    }

    // Decodes Base64 while ignoring white space, so wrapped lines are fine. Each digit adds 6
    // bits, and a byte is taken from the top whenever 8 or more are waiting. For "TWE=" the bit
    // count runs 6, 12 to 4, 10 to 2, giving the bytes "Ma"; the 2 bits left over are dropped.
    PlistPtr data(const std::string& raw)
    {
        std::string bytes;
        uint32_t accumulator = 0;
        int bits = 0;
        int padding = 0;
        for (const char c : raw) {
            if (isSpace(c))
                continue;
            int v;
            if (c >= 'A' && c <= 'Z')
                v = c - 'A';
            else if (c >= 'a' && c <= 'z')
                v = c - 'a' + 26;
            else if (c >= '0' && c <= '9')
                v = c - '0' + 52;
            else if (c == '+')
                v = 62;
            else if (c == '/')
                v = 63;
            else if (c == '=') {
                ++padding;
                continue;
            } else
                fail("data that is not Base64");
            // Once padding has begun, no further digit may follow.
            if (padding)
                fail("data that is not Base64");
            // Old bits shifted out at the top do no harm: fewer than 8 are still waiting before
            // each digit.
            accumulator = (accumulator << 6) | static_cast<uint32_t>(v);
            bits += 6;
            if (bits >= 8) {
                bits -= 8;
                bytes += static_cast<char>((accumulator >> bits) & 0xff);
            }
        }
        if (padding > 2)
            fail("data that is not Base64");
        return PlistPtr(libplist().plist_new_data(bytes.data(), bytes.size()));
    }

    PlistPtr date(const std::string& raw)
    {
        // The one form property lists use: 2001-01-01T00:00:00Z.
        const std::string_view s = trimmed(raw);
        // Reads a field of fixed width; stopping short of its end, as at a letter, is an error.
        auto number = [&](size_t at, size_t length) {
            int value = 0;
            auto [ptr, ec] = std::from_chars(s.data() + at, s.data() + at + length, value);
            if (ec != std::errc() || ptr != s.data() + at + length)
                fail("a malformed date");
            return value;
        };
        // The length is tested first, which makes the fixed positions below valid to index.
        if (s.size() != 20 || s[4] != '-' || s[7] != '-' || s[10] != 'T' || s[13] != ':' || s[16] != ':' ||
            s[19] != 'Z')
            fail("a malformed date");
        using namespace std::chrono;
        const year_month_day day{year{number(0, 4)}, month{static_cast<unsigned>(number(5, 2))},
                                 std::chrono::day{static_cast<unsigned>(number(8, 2))}};
        const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
        // ok() rejects days the calendar lacks, such as 30 February. Second 60 admits a leap
        // second, which the sum below turns into the first second of the next minute.
        if (!day.ok() || hour > 23 || minute > 59 || second > 60)
            fail("a malformed date");
        // Days since 1970 become seconds, so 1970-01-02T00:00:10Z gives 86410. The LL suffix makes
        // the sum 64-bit, so that far-off years reach the range check without overflowing.
        const long long unix =
            sys_days(day).time_since_epoch().count() * 86400LL + hour * 3600 + minute * 60 + second;
        const long long sinceReference = unix - kPropertyListEpochOffset;
        // The node takes 32-bit seconds, which reach about 68 years to either side of the
        // reference date.
        if (sinceReference < std::numeric_limits<int32_t>::min() ||
            sinceReference > std::numeric_limits<int32_t>::max())
            fail("a date out of range");
        return PlistPtr(libplist().plist_new_date(static_cast<int32_t>(sinceReference), 0));
    }

    std::string_view m_text;
    size_t m_pos = 0;
};

} // namespace

// Must not return: fail() is declared noreturn and ends in this call.
void throwDamaged(const std::string& what, size_t position)
{
    throw PropertyListError("The property list is damaged: " + what + " (at byte " +
                            std::to_string(position) + ").");
}

// Appends one code point as one to four UTF-8 bytes. Surrogates and values above 0x10FFFF return
// false and leave the string as it was. The lead byte carries the top bits and each following byte
// six more: 0x2019 becomes E2 80 99.
bool appendUtf8(std::string& out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}

PlistPtr readXmlPropertyList(std::string_view text)
{
    // The reader merely borrows the text, which must stay in place until document() returns.
    return XmlReader(text).document();
}

} // namespace ovl::platform::detail
