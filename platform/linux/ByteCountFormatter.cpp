#include "platform/ByteCountFormatter.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace ovl::platform {

std::string ByteCountFormatter::memoryString(std::uint64_t bytes)
{
    if (bytes == 0)
        return "Zero KB";
    if (bytes == 1)
        return "1 byte";
    if (bytes < 1024)
        return std::to_string(bytes) + " bytes";

    static constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr std::array<int, 6> decimals{0, 1, 2, 2, 2, 2};
    std::size_t unit = 0;
    long double value = static_cast<long double>(bytes) / 1024.0L;
    while (unit + 1 < units.size() && value >= 1024.0L) {
        value /= 1024.0L;
        ++unit;
    }
    // Rounding may reach the next unit (1023.96 KB shows as 1 MB, not 1024 KB).
    long double scale = std::pow(10.0L, decimals[unit]);
    long double rounded = std::round(value * scale) / scale;
    if (rounded >= 1024.0L && unit + 1 < units.size()) {
        ++unit;
        scale = std::pow(10.0L, decimals[unit]);
        rounded = std::round(value / 1024.0L * scale) / scale;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lf", decimals[unit], rounded);
    std::string number = text;
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
    }
    return number + " " + units[unit];
}

} // namespace ovl::platform
