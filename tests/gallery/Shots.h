#pragma once

#include "Gallery.h"
#include "GalleryWorld.h"

namespace ovl::gallery {

// The pictures of each part of the interface, in the order the index shows them.
std::vector<Shot> mainWindowShots(World& world);
// The sheets and alerts over the main window: the New Space steps, the lock sheets, the
// Set editor, a destructive and an informative alert.
std::vector<Shot> sheetShots(World& world);
// The Space cards' states, the empty library and the other windows: the tray panel,
// the switcher, the welcome sheet, the support and about windows.
std::vector<Shot> windowShots(World& world);

// Every picture of the gallery.
std::vector<Shot> allShots(World& world);

} // namespace ovl::gallery
