/*
 * Walks the entries of an ICNS container by their big-endian lengths and copies out those whose
 * data starts with the PNG signature.
 */
#include "WindowIconData.h"

#include <cstring>

namespace ovl::shim {

namespace {

std::uint32_t bigEndian32(std::string_view bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

std::vector<std::string> pngImagesInIcns(std::string_view bytes)
{
    static constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
    std::vector<std::string> images;
    if (bytes.size() < 8 || bytes.substr(0, 4) != "icns")
        return images;
    for (std::size_t at = 8; at + 8 <= bytes.size();) {
        const std::uint32_t length = bigEndian32(bytes, at + 4);
        // The length includes the entry's 8-byte header: a smaller one would wrap the subtraction
        // below, and 0 would never advance the loop.
        if (length < 8 || length > bytes.size() - at)
            break;
        const std::string_view data = bytes.substr(at + 8, length - 8);
        if (data.starts_with(kPngSignature))
            images.emplace_back(data);
        at += length;
    }
    return images;
}

} // namespace ovl::shim
