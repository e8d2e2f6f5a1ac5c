#pragma once

#include "PropertyListDocument.h"

#include <filesystem>

namespace ovl::platform {

// Contents/Info.plist of the bundle at `bundle`.
std::filesystem::path infoPlistFile(const std::filesystem::path& bundle);

// Reads a bundle's Info.plist. Throws FileError when it cannot be read and
// PropertyListError when it is not a well-formed dictionary.
PropertyListDocument readInfoPlist(const std::filesystem::path& bundle);

} // namespace ovl::platform
