#include "WindowIcon.h"

#include "CairoCalls.h"
#include "ShimState.h"
#include "TimedCache.h"
#include "WindowIconData.h"

#include <cstring>
#include <string_view>

namespace ovl::shim::WindowIcon {

namespace {

// Taskbars draw icons up to this size; larger images only weigh on every window.
constexpr int kLargestSide = 256;
// An icon file larger than this is no icon the builder wrote.
constexpr std::size_t kLargestFile = 16 << 20;

struct PngReader {
    std::string_view bytes;
    std::size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length)
{
    auto* reader = static_cast<PngReader*>(closure);
    if (reader->bytes.size() - reader->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, reader->bytes.data() + reader->at, length);
    reader->at += length;
    return CAIRO_STATUS_SUCCESS;
}

void appendDecoded(std::vector<std::uint32_t>& values, const CairoCalls& c, std::string_view png)
{
    PngReader reader{png};
    cairo_surface_t* image = c.cairo_image_surface_create_from_png_stream(readPng, &reader);
    if (!image)
        return;
    if (c.cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        c.cairo_surface_flush(image);
        const int width = c.cairo_image_surface_get_width(image);
        const int height = c.cairo_image_surface_get_height(image);
        const auto format = c.cairo_image_surface_get_format(image);
        if ((format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) && width <= kLargestSide &&
            height <= kLargestSide)
            appendNetWmIcon(values, width, height, c.cairo_image_surface_get_stride(image),
                            c.cairo_image_surface_get_data(image));
    }
    c.cairo_surface_destroy(image);
}

std::vector<std::uint32_t> load()
{
    std::vector<std::uint32_t> values;
    const CairoCalls* c = cairoCalls();
    if (!c || !gIconFile || !*gIconFile)
        return values;
    const auto bytes = readFileStart(gIconFile, kLargestFile);
    if (!bytes)
        return values;
    for (const std::string& png : pngImagesInIcns(*bytes))
        appendDecoded(values, *c, png);
    return values;
}

} // namespace

const std::vector<std::uint32_t>& netWmIcon()
{
    static const std::vector<std::uint32_t>* values = new std::vector<std::uint32_t>(load());
    return *values;
}

} // namespace ovl::shim::WindowIcon
