#include "WindowIconData.h"

#include <algorithm>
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

std::uint32_t straightAlpha(std::uint32_t premultiplied)
{
    const std::uint32_t alpha = premultiplied >> 24;
    if (alpha == 0)
        return 0;
    if (alpha == 255)
        return premultiplied;
    auto channel = [&](int shift) {
        const std::uint32_t value = (premultiplied >> shift) & 0xff;
        return std::min<std::uint32_t>(255, (value * 255 + alpha / 2) / alpha) << shift;
    };
    return (alpha << 24) | channel(16) | channel(8) | channel(0);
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
        if (length < 8 || length > bytes.size() - at)
            break;
        const std::string_view data = bytes.substr(at + 8, length - 8);
        if (data.starts_with(kPngSignature))
            images.emplace_back(data);
        at += length;
    }
    return images;
}

void appendNetWmIcon(std::vector<std::uint32_t>& values, int width, int height, int stride,
                     const unsigned char* pixels)
{
    if (width <= 0 || height <= 0 || !pixels)
        return;
    values.push_back(std::uint32_t(width));
    values.push_back(std::uint32_t(height));
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = pixels + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < width; ++x) {
            std::uint32_t pixel = 0;
            std::memcpy(&pixel, row + std::size_t(x) * 4, 4);
            values.push_back(straightAlpha(pixel));
        }
    }
}

} // namespace ovl::shim
