#pragma once

#include <filesystem>
#include <optional>

namespace ovl::platform {

// The icon file a bundle names in its Info.plist (CFBundleIconFile, in
// Contents/Resources, ".icns" added when the name has no extension). Nothing when the
// bundle names none, the name is not a plain file name, or the file is not there.
std::optional<std::filesystem::path> bundleIconFile(const std::filesystem::path& bundle);

} // namespace ovl::platform
