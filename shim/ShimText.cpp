/*
 * Derives a Space's identifiers, colour and mute time from text, and marks bus names, application
 * ids and socket addresses so that copies do not collide. The functions keep no state and report
 * no errors: unusable input yields a default, zero or an empty string. An empty result from
 * spaceBusName or spaceSocketAddress means that no marked form exists, while readBusName takes
 * apart what spaceBusName built.
 */
#include "ShimText.h"

#include <cctype>
#include <limits>

namespace ovl::shim {

// Takes the first eight characters that are not hyphens, in lower case: "12AB-34cd-ef" gives
// "12ab34cd". A shorter id gives a shorter result, which readBusName would not recognise, as it
// counts on eight.
std::string shortIDFrom(std::string_view spaceID)
{
    std::string out;
    for (char c : spaceID) {
        if (c == '-')
            continue;
        out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (out.size() == 8)
            break;
    }
    return out;
}

std::string suffixFor(std::string_view shortID)
{
    return "#ovl-" + std::string(shortID);
}

ShimColor colorFromNumber(std::uint32_t rgb)
{
    // 0xFF8000 gives 1.0, about 0.502 and 0.0, fully opaque; bits above the low 24 are ignored.
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, 1.0};
}

// Drops every '#', skips leading blanks and an optional 0x, then reads hex digits up to the first
// other character. Short forms are not expanded: "#f00" is read as 0x000F00, a dark green. The
// default applies when no digit is found.
ShimColor colorFrom(const char* value)
{
    if (!value || !*value)
        return colorFromNumber(kDefaultColor);
    std::string text;
    for (const char* p = value; *p; ++p)
        if (*p != '#')
            text.push_back(*p);
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    // The prefix is skipped only when a hex digit follows, so "0xg" reads as the number 0, black,
    // and not as the default.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X') &&
        i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 2])))
        i += 2;
    std::uint64_t number = 0;
    bool any = false;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i) {
        const char c = text[i];
        const unsigned digit = std::isdigit(static_cast<unsigned char>(c))
                                   ? unsigned(c - '0')
                                   : unsigned(std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
        // Only the low 24 bits are used; keep the number from growing without bound.
        number = ((number << 4) | digit) & 0xFFFFFFFFull;
        any = true;
    }
    return colorFromNumber(any ? static_cast<std::uint32_t>(number) : kDefaultColor);
}

bool endsWith(std::string_view value, std::string_view suffix)
{
    return value.size() >= suffix.size() && value.substr(value.size() - suffix.size()) == suffix;
}

std::string addSuffix(std::string_view value, std::string_view suffix)
{
    // Makes the call repeatable: a value already marked comes back unchanged, as does any value
    // when the suffix is empty.
    if (endsWith(value, suffix))
        return std::string(value);
    return std::string(value) + std::string(suffix);
}

std::string_view withoutSuffix(std::string_view value, std::string_view suffix)
{
    return endsWith(value, suffix) ? value.substr(0, value.size() - suffix.size()) : value;
}

// Reads blanks, one optional sign and digits, and ignores whatever follows: "12abc" gives 12, and
// text without digits gives 0.
std::int64_t muteEndFrom(std::string_view fileText)
{
    std::size_t i = 0;
    while (i < fileText.size() && std::isspace(static_cast<unsigned char>(fileText[i])))
        ++i;
    bool negative = false;
    if (i < fileText.size() && (fileText[i] == '+' || fileText[i] == '-')) {
        negative = fileText[i] == '-';
        ++i;
    }
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < fileText.size() && std::isdigit(static_cast<unsigned char>(fileText[i])); ++i) {
        // The test on the next line comes before the multiplication, so nothing overflows; once at
        // the largest value, further digits leave it there. Negating that value still fits in 64
        // bits.
        const int digit = fileText[i] - '0';
        // A number too large to hold means "for ever" in either direction.
        value = value > (largest - digit) / 10 ? largest : value * 10 + digit;
    }
    return negative ? -value : value;
}

std::string spaceApplicationID(std::string_view applicationID, std::string_view shortID)
{
    // Looks for the bare short id at the end, which also covers the ".ovl-" form added below, so a
    // second call changes nothing.
    if (applicationID.empty() || endsWith(applicationID, shortID))
        return std::string(applicationID);
    return std::string(applicationID) + ".ovl-" + std::string(shortID);
}

namespace {
constexpr std::string_view kBusMarker = "ovl_";
constexpr std::size_t kShortIDLength = 8;
constexpr std::size_t kLongestBusName = 255;
constexpr std::size_t kLongestSocketAddress = 107; // sun_path less its final zero

// Names the desktop finds by their own form: a copy's player, tray icon or service
// must keep it to be seen at all; they carry the process id where they must differ.
constexpr std::string_view kDesktopBusNames[] = {
    "org.freedesktop.", "org.mpris.",     "org.kde.StatusNotifierItem",
    "org.ayatana.",     "com.canonical.", "org.a11y."};
} // namespace

std::string spaceBusName(std::string_view name, std::string_view shortID)
{
    // Names starting with ':' are unique names the bus hands out itself, and marked names must not
    // be marked twice. Otherwise "org.app" becomes "ovl_12ab34cd.org.app"; the 13 added characters
    // leave room for 242.
    if (name.empty() || name.front() == ':' || shortID.empty() || name.starts_with(kBusMarker))
        return {};
    for (const std::string_view prefix : kDesktopBusNames)
        if (name.starts_with(prefix))
            return {};
    std::string spaced = std::string(kBusMarker) + std::string(shortID) + "." + std::string(name);
    return spaced.size() > kLongestBusName ? std::string() : spaced;
}

BusNameReading readBusName(std::string_view name, std::string_view shortID)
{
    // With a four-character marker and eight for the id, the dot must stand at index 12 and at
    // least one character must follow it. The name returned is a view into the caller's text.
    const std::size_t markerEnd = kBusMarker.size() + kShortIDLength;
    if (!name.starts_with(kBusMarker) || name.size() <= markerEnd + 1 || name[markerEnd] != '.')
        return {BusNameSpace::None, name};
    const std::string_view marked = name.substr(kBusMarker.size(), kShortIDLength);
    return {marked == shortID ? BusNameSpace::This : BusNameSpace::Other, name.substr(markerEnd + 1)};
}

std::string spaceSocketAddress(std::string_view address, std::string_view shortID)
{
    if (address.empty() || shortID.empty())
        return {};
    const std::string suffix = ".ovl-" + std::string(shortID);
    std::string spaced = addSuffix(address, suffix);
    // Too long an address is refused, not cut, since cutting would lose the suffix that tells
    // copies apart. An eight-character id leaves 94 characters for the address.
    return spaced.size() > kLongestSocketAddress ? std::string() : spaced;
}

// The first character left after blanks, signs and zeros decides: "-01" is true, while "000", "no"
// and "0x1" are false.
bool textBooleanReading(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    while (i < text.size() && text[i] == '0')
        ++i;
    if (i >= text.size())
        return false;
    const char c = text[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

} // namespace ovl::shim
