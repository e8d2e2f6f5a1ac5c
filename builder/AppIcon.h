#pragma once

#include <QImage>

#include <string>

namespace ovl {

// The icon of the file or bundle at `path`, as lists of apps show it: a bundle's own
// icon (the largest image of its icon file), else the desktop theme's icon for the
// file's type, else a plain tile. Kept in a process-wide cache by path, which is
// never trimmed. Main thread only.
QImage appIcon(const std::string& path);

// Drops the cached icon of `path`, so that the next request reads it afresh (after a
// build has given a copy its new icon).
void forgetAppIcon(const std::string& path);

} // namespace ovl
