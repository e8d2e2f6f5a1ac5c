#pragma once

#include <filesystem>
#include <QImage>

namespace ovl::platform {

// The icon the desktop shows for a file or app bundle, at `pixelSize` pixels
// square: a bundle's own icon file (the largest image of it), else the icon theme's
// icon for the file's type, else a plain drawn tile. Never null.
QImage workspaceIcon(const std::filesystem::path& path, int pixelSize);

} // namespace ovl::platform
