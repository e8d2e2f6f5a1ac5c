/*
 * Parses a text property list into a tree of libplist nodes by recursive descent. One reader moves
 * forward through the text with a single position that its methods share. document() steps over a
 * byte order mark and asks parseValue() for the top value; that picks a method by the first
 * character, and dictionaries and arrays call back into it one level deeper. Syntax errors leave
 * through fail() with the position reached, so no partial tree is returned.
 */
#include "PropertyListReaders.h"

#include "platform/PropertyListDocument.h"

namespace ovl::platform::detail {
namespace {

// Comments are looked for between tokens, not inside them, so a//b is one bare token, while //
// where a token would start opens a comment.
bool isUnquotedChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$' || c == '+' || c == '/' || c == ':' || c == '.' || c == '-';
}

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

// The text form older bundles still use: { key = value; list = (a, "b c"); bytes = <0fbd>; }.
// Every scalar is a string; there are no numbers, Booleans or dates.
class OpenStepReader {
public:
    explicit OpenStepReader(std::string_view text) : m_text(text) {}

    PlistPtr document()
    {
        if (m_text.starts_with("\xEF\xBB\xBF"))
            m_pos = 3;
        skipSpace();
        PlistPtr value = parseValue(0);
        skipSpace();
        // One value is the whole document; only blanks and comments may follow it.
        if (m_pos != m_text.size())
            fail("there is content after the end");
        return value;
    }

private:
    [[noreturn]] void fail(const std::string& what) const { throwDamaged(what, m_pos); }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // NUL stands for the end of the text, so callers can compare with the character they want
    // without testing for the end first.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text[m_pos];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (m_text.substr(m_pos).starts_with("//")) {
                // A line comment may also end with the text, without a line break; a block comment
                // has to be closed.
                const size_t end = m_text.find('\n', m_pos);
                m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
            } else if (m_text.substr(m_pos).starts_with("/*")) {
                const size_t end = m_text.find("*/", m_pos + 2);
                if (end == std::string_view::npos)
                    fail("an unterminated comment");
                m_pos = end + 2;
            } else {
                return;
            }
        }
    }

    void expect(char c, const char* what)
    {
        skipSpace();
        if (peek() != c)
            fail(what);
        ++m_pos;
    }

    // `depth` counts the containers around this value, 0 at the top. The limit bounds the
    // recursion, which would otherwise let deeply nested text use up the stack.
    PlistPtr parseValue(int depth)
    {
        if (depth > kMaximumNesting)
            fail("values are nested too deeply");
        skipSpace();
        switch (peek()) {
        case '{':
            return dictionary(depth);
        case '(':
            return array(depth);
        case '<':
            return data();
        case '"':
        case '\'':
            return PlistPtr(libplist().plist_new_string(quoted().c_str()));
        default:
            return PlistPtr(libplist().plist_new_string(unquoted().c_str()));
        }
    }

    PlistPtr dictionary(int depth)
    {
        ++m_pos;
        PlistPtr dict(libplist().plist_new_dict());
        for (;;) {
            skipSpace();
            if (peek() == '}') {
                ++m_pos;
                return dict;
            }
            // At the end of the text peek() gives NUL, which leads to unquoted() and its failure,
            // so an unclosed dictionary cannot keep the loop running.
            const std::string key = (peek() == '"' || peek() == '\'') ? quoted() : unquoted();
            expect('=', "a dictionary key without \u201c=\u201d");
            PlistPtr value = parseValue(depth + 1);
            // The dictionary takes ownership through release(); a repeated key replaces the
            // earlier value.
            libplist().plist_dict_set_item(dict.get(), key.c_str(), value.release());
            skipSpace();
            // The last entry may go without its semicolon: { a = 1 } is accepted, { a = 1 b = 2 }
            // is not.
            if (peek() == ';')
                ++m_pos;
            else if (peek() != '}')
                fail("a dictionary entry without \u201c;\u201d");
        }
    }

    PlistPtr array(int depth)
    {
        ++m_pos;
        PlistPtr list(libplist().plist_new_array());
        for (;;) {
            skipSpace();
            if (peek() == ')') {
                ++m_pos;
                return list;
            }
            PlistPtr value = parseValue(depth + 1);
            libplist().plist_array_append_item(list.get(), value.release());
            skipSpace();
            // A comma may follow the last item, so (a, b,) has two items. (a,,b) fails, because a
            // comma cannot start a bare value.
            if (peek() == ',')
                ++m_pos;
            else if (peek() != ')')
                fail("an array item without \u201c,\u201d");
        }
    }

    PlistPtr data()
    {
        ++m_pos;
        std::string bytes;
        // The first digit of a byte waits here for its second; -1 means none is waiting.
        int high = -1;
        for (;;) {
            // Blanks and comments may stand between any two digits, even within one byte.
            skipSpace();
            if (atEnd())
                fail("unterminated data");
            const char c = m_text[m_pos++];
            if (c == '>')
                break;
            const int v = hexValue(c);
            if (v < 0)
                fail("data that is not hexadecimal");
            if (high < 0) {
                high = v;
            } else {
                // For "0f", 0 << 4 | 15 gives the byte 15.
                bytes += static_cast<char>(high << 4 | v);
                high = -1;
            }
        }
        if (high >= 0)
            fail("data with an odd number of digits");
        return PlistPtr(libplist().plist_new_data(bytes.data(), bytes.size()));
    }

    std::string unquoted()
    {
        const size_t start = m_pos;
        while (!atEnd() && isUnquotedChar(m_text[m_pos]))
            ++m_pos;
        // A bare token has at least one character; an empty string has to be written with quotes.
        if (m_pos == start)
            fail(atEnd() ? "the text ends where a value was expected" : "a value was expected");
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Entered with the position on the opening quote and left just past the closing one. Only the
    // same kind of quote closes the string, so the other kind can stand inside unescaped.
    std::string quoted()
    {
        const char quote = m_text[m_pos++];
        std::string out;
        for (;;) {
            if (atEnd())
                fail("an unterminated string");
            const char c = m_text[m_pos++];
            if (c == quote)
                return out;
            // Strings are handed to libplist as C strings, which a NUL would cut short.
            if (c == '\0')
                fail("a NUL character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                fail("an unterminated string");
            const char e = m_text[m_pos++];
            switch (e) {
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U': {
                char32_t code = 0;
                // Exactly four hexadecimal digits are taken, and a fifth belongs to the text. For
                // \U00e9 the code grows 0, 0, 14, 233. At the end of the text peek() gives NUL,
                // which is no digit and fails.
                for (int i = 0; i < 4; ++i) {
                    const int v = hexValue(peek());
                    if (v < 0)
                        fail("a malformed \\U escape");
                    code = code << 4 | static_cast<char32_t>(v);
                    ++m_pos;
                }
                if (!appendUtf8(out, code))
                    fail("a malformed \\U escape");
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    int code = e - '0';
                    // Up to two more octal digits follow the first: \101 gives (1 * 8 + 0) * 8 + 1
                    // = 65, the letter A. Three digits can reach 511, hence the check against 0xFF
                    // below.
                    for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i)
                        code = code * 8 + (m_text[m_pos++] - '0');
                    if (code == 0 || code > 0xFF || !appendUtf8(out, static_cast<char32_t>(code)))
                        fail("a malformed octal escape");
                } else {
                    out += e; // \" \' \\ and any other character stand for themselves
                }
            }
        }
    }

    // A view, not a copy: the text has to outlive the reader.
    std::string_view m_text;
    // Byte offset of the next unread character, never past the size of the text.
    size_t m_pos = 0;
};

} // namespace

PlistPtr readOpenStepPropertyList(std::string_view text)
{
    return OpenStepReader(text).document();
}

} // namespace ovl::platform::detail
