#pragma once

#include <QImage>
#include <filesystem>

namespace ovl::platform {

// The icon the desktop shows for a file or app bundle: a bundle's own icon file
// (CFBundleIconFile in Contents/Resources, ICNS, PNG or SVG; the largest image), else
// the icon theme's generic application icon, else a plain drawn tile. Never null.
QImage workspaceIcon(const std::filesystem::path& path, int pixelSize = 1024);

} // namespace ovl::platform
