#include "platform/ByteCountFormatter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace ovl::platform {
namespace {

// "1023" → "1,023": whole numbers are grouped by thousands.
std::string grouped(const std::string& number)
{
    const std::size_t whole = std::min(number.find('.'), number.size());
    std::string text;
    for (std::size_t i = 0; i < number.size(); ++i) {
        if (i > 0 && i < whole && (whole - i) % 3 == 0)
            text += ',';
        text += number[i];
    }
    return text;
}

// A count of `base` or more bytes in the largest unit that keeps it at 1 or more.
std::string scaled(std::uint64_t bytes, long double base)
{
    static constexpr std::array<const char*, 6> kUnits{"KB", "MB", "GB", "TB", "PB", "EB"};
    static constexpr std::array<int, 6> kDecimals{0, 1, 2, 2, 2, 2};
    std::size_t unit = 0;
    long double value = static_cast<long double>(bytes) / base;
    while (unit + 1 < kUnits.size() && value >= base) {
        value /= base;
        ++unit;
    }
    // Rounding may reach the next unit (1023.96 KB shows as 1 MB, not 1024 KB).
    long double scale = std::pow(10.0L, kDecimals[unit]);
    long double rounded = std::round(value * scale) / scale;
    if (rounded >= base && unit + 1 < kUnits.size()) {
        ++unit;
        scale = std::pow(10.0L, kDecimals[unit]);
        rounded = std::round(value / base * scale) / scale;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.*Lf", kDecimals[unit], rounded);
    std::string number = text;
    if (number.find('.') != std::string::npos) {
        while (number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
    }
    return grouped(number) + " " + kUnits[unit];
}

// Counts below `base` in bytes; "1 byte" for one.
std::string plain(std::uint64_t bytes)
{
    return bytes == 1 ? "1 byte" : grouped(std::to_string(bytes)) + " bytes";
}

} // namespace

std::string ByteCountFormatter::memoryString(std::uint64_t bytes)
{
    if (bytes == 0)
        return "Zero KB";
    return bytes < 1024 ? plain(bytes) : scaled(bytes, 1024.0L);
}

std::string ByteCountFormatter::fileString(std::int64_t bytes)
{
    // Nothing measured below zero; a size of nothing is written with the digit.
    const auto count = static_cast<std::uint64_t>(std::max<std::int64_t>(bytes, 0));
    return count < 1000 ? plain(count) : scaled(count, 1000.0L);
}

} // namespace ovl::platform
