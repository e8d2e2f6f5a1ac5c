#pragma once

// The copy's badged icon as X wants it on a window: the PNG images an ICNS container
// holds, and the _NET_WM_ICON values made of decoded images. Pure rules, tested
// without a display.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::shim {

// The PNG images of an ICNS container, in the order it holds them; none when the
// bytes are no ICNS container. A damaged entry ends the reading.
std::vector<std::string> pngImagesInIcns(std::string_view bytes);

// Appends one image to _NET_WM_ICON values: width, height, then one ARGB value per
// pixel, row by row, with straight (not premultiplied) alpha. `pixels` holds rows of
// `stride` bytes of native-endian 32-bit premultiplied ARGB, as cairo keeps them.
void appendNetWmIcon(std::vector<std::uint32_t>& values, int width, int height, int stride,
                     const unsigned char* pixels);

} // namespace ovl::shim
