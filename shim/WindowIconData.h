#pragma once

// The copy's badged icon as X wants it on a window: the PNG images an ICNS container
// holds. Pure rules, tested without a display.

#include <string>
#include <string_view>
#include <vector>

namespace ovl::shim {

// The PNG images of an ICNS container, in the order it holds them; none when the
// bytes are no ICNS container. A damaged entry ends the reading.
std::vector<std::string> pngImagesInIcns(std::string_view bytes);

} // namespace ovl::shim
