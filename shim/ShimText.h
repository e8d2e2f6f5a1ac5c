#pragma once

// The library's pure rules on texts: how the Space's identity is read from the
// environment, how service names carry the Space's suffix, how the mute file and the
// lock settings are read. No state and no system calls, so the rules are tested
// directly.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ovl::shim {

// The tint of a Space, sRGB components in 0…1.
struct ShimColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double alpha = 1;
    friend bool operator==(const ShimColor&, const ShimColor&) = default;
};

inline constexpr std::uint32_t kDefaultColor = 0xE5484D;

bool isValidUtf8(std::string_view text);
// A switch is on only for exactly "1".
bool isSwitchOn(const char* value);
// The id without dashes, first 8 characters, lower case; shorter results mean no usable id.
std::string shortIDFrom(std::string_view spaceID);
// "#ovl-" and the short id.
std::string suffixFor(std::string_view shortID);
// Reads a colour such as "#3b8fd9" or "3B8FD9"; the default when nothing hexadecimal can be read.
ShimColor colorFrom(const char* value);
ShimColor colorFromNumber(std::uint32_t rgb);

// The value with the suffix appended, unless it already ends with it.
std::string addSuffix(std::string_view value, std::string_view suffix);
bool endsWith(std::string_view value, std::string_view suffix);
// The value without the suffix when it ends with it, else unchanged.
std::string_view withoutSuffix(std::string_view value, std::string_view suffix);

// The end of a mute as written in `muted-until`: surrounding white space trimmed, an
// optional sign and the leading digits; no digits give 0.
std::int64_t muteEndFrom(std::string_view fileText);

// The application id a copy uses for its single-instance identity: the id with
// ".ovl-" and the short id appended, unless it already ends with the short id.
std::string spaceApplicationID(std::string_view applicationID, std::string_view shortID);

// The well-known bus name a copy claims and calls in place of `name`: the Space's
// marker in front ("ovl_" and the short id, then a dot), so that a program looking for
// its instances by the start of their names finds none of another Space's. Empty for
// names kept as they are: unique names, the bus itself, names already in a Space's
// form, names too long to carry the marker, and the names of desktop services that
// find their clients by their own form (media players, tray icons, freedesktop names).
std::string spaceBusName(std::string_view name, std::string_view shortID);

// Whose a well-known bus name is, and the name an app of that Space gave it.
enum class BusNameSpace { None, This, Other };
struct BusNameReading {
    BusNameSpace space = BusNameSpace::None;
    std::string_view appName; // the name as the app claimed it
};
BusNameReading readBusName(std::string_view name, std::string_view shortID);

// The address a copy binds and connects to in place of a local socket's `address`
// (a path, or an abstract name starting with a zero byte): ".ovl-" and the short id
// appended. Empty when it would not fit a socket address.
std::string spaceSocketAddress(std::string_view address, std::string_view shortID);

// The Boolean reading of a text the way property-list readers take it: leading white
// space, signs and zeros skipped, then Y, y, T, t or a digit 1-9 read as true.
bool textBooleanReading(std::string_view text);

} // namespace ovl::shim
