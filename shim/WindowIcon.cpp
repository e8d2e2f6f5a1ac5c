#include "WindowIcon.h"

#include "ShimState.h"
#include "TimedCache.h"
#include "WindowIconData.h"

#include <dlfcn.h>
#include <png.h>
#include <string_view>

namespace ovl::shim::WindowIcon {

namespace {

// Taskbars draw icons up to this size; larger images only weigh on every window.
constexpr int kLargestSide = 256;
// An icon file larger than this is no icon the builder wrote.
constexpr std::size_t kLargestFile = 16 << 20;

// libpng's reading of a whole image from memory, found at run time. libpng alone
// (with zlib) is a fraction of what a drawing library brings into a copy that
// draws with none.
struct PngCalls {
    decltype(&::png_image_begin_read_from_memory) beginRead = nullptr;
    decltype(&::png_image_finish_read) finishRead = nullptr;
    decltype(&::png_image_free) free = nullptr;
};

const PngCalls* pngCalls()
{
    static const PngCalls* calls = []() -> const PngCalls* {
        void* library = dlopen("libpng16.so.16", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto* found = new PngCalls;
        found->beginRead =
            reinterpret_cast<decltype(found->beginRead)>(dlsym(library, "png_image_begin_read_from_memory"));
        found->finishRead =
            reinterpret_cast<decltype(found->finishRead)>(dlsym(library, "png_image_finish_read"));
        found->free = reinterpret_cast<decltype(found->free)>(dlsym(library, "png_image_free"));
        if (!found->beginRead || !found->finishRead || !found->free) {
            delete found;
            return nullptr;
        }
        return found;
    }();
    return calls;
}

// One image as width, height and its pixels: BGRA bytes are, read as native 32-bit
// values on this little-endian machine, the straight ARGB _NET_WM_ICON holds.
void appendDecoded(std::vector<std::uint32_t>& values, const PngCalls& png, std::string_view bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png.beginRead(&image, bytes.data(), bytes.size()))
        return;
    if (image.width == 0 || image.height == 0 || image.width > kLargestSide || image.height > kLargestSide) {
        png.free(&image);
        return;
    }
    image.format = PNG_FORMAT_BGRA;
    std::vector<std::uint32_t> pixels(std::size_t(image.width) * image.height);
    if (!png.finishRead(&image, nullptr, pixels.data(), 0, nullptr))
        return; // libpng frees the image when it fails
    values.push_back(image.width);
    values.push_back(image.height);
    values.insert(values.end(), pixels.begin(), pixels.end());
}

std::vector<std::uint32_t> load()
{
    std::vector<std::uint32_t> values;
    if (!gIconFile || !*gIconFile)
        return values;
    const auto bytes = readFileStart(gIconFile, kLargestFile);
    if (!bytes)
        return values;
    const PngCalls* png = pngCalls();
    if (!png)
        return values;
    for (const std::string& image : pngImagesInIcns(*bytes))
        appendDecoded(values, *png, image);
    return values;
}

} // namespace

const std::vector<std::uint32_t>& netWmIcon()
{
    static const std::vector<std::uint32_t>* values = new std::vector<std::uint32_t>(load());
    return *values;
}

} // namespace ovl::shim::WindowIcon
