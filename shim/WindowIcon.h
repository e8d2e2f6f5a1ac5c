#pragma once

// The copy's badged icon as the _NET_WM_ICON of its windows, read once from the icon
// file the launcher names and decoded through libpng. Library thread only.

#include <cstdint>
#include <vector>

namespace ovl::shim::WindowIcon {

// Empty when there is no icon file, it holds no image, or libpng is missing.
const std::vector<std::uint32_t>& netWmIcon();

} // namespace ovl::shim::WindowIcon
