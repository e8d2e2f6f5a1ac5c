#pragma once

#include <string_view>

namespace ovl::platform {

// Whether a name read from outside (an app's Info.plist, say), joined to a folder,
// names an item directly inside that folder: not empty, not "." or "..", without "/"
// and without NUL.
constexpr bool isContainedFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

} // namespace ovl::platform
