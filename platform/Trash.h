#pragma once

#include <filesystem>
#include <optional>

namespace ovl::platform {

// The file the running Ombrivel was started from, when the user may put it in the
// Trash: a program made of one file (an AppImage, whose runtime names it in APPIMAGE)
// that is a regular file of the user's inside the user's home folder, with Ombrivel
// not running as root. None otherwise: an installed package's files belong to the
// package manager, and a folder is never offered.
std::optional<std::filesystem::path> trashableProgramFile();

// Moves one file to the user's Trash (the freedesktop.org Trash). Refuses anything
// but a regular file owned by the user, so neither a folder nor what a link points
// at is ever moved. Throws std::runtime_error with a sentence for the user.
void moveFileToTrash(const std::filesystem::path& file);

} // namespace ovl::platform
