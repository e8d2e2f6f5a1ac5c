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
    // Sizes of files on disk: powers of 1000 with the same units and decimals, and
    // numbers throughout ("0 bytes", never a word); a negative count as 0.
    static std::string fileString(std::int64_t bytes);
};

} // namespace ovl::platform
