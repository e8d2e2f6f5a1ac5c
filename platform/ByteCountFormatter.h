#pragma once

#include <cstdint>
#include <string>

namespace ovl::platform {

// Byte counts as Ombrivel shows memory figures: powers of 1024 with the units
// "bytes", "KB", "MB", "GB", "TB", "PB", "EB"; no decimals for bytes and KB, one
// for MB, two from GB up, trailing zeros dropped, whole numbers grouped by
// thousands ("1,023 bytes"); "Zero KB" for nothing, "1 byte" for one. Two counts whose texts are equal look
// the same to the user.
class ByteCountFormatter {
public:
    static std::string memoryString(std::uint64_t bytes);
    // Sizes on disk: the same, but in powers of 1000, and "0 bytes" for nothing (a
    // negative count too).
    static std::string fileString(std::int64_t bytes);
};

} // namespace ovl::platform
