#pragma once

#include "model/lock/Uuid.h"

#include <filesystem>
#include <optional>

namespace ovl {

// Earlier versions installed the copies in ~/Applications/Ombrivel; they now live in
// the applications folder beside the Space data. This moves them there once, with
// the desktop entries that start them. A move cut off halfway is taken up again at
// the next start without losing a copy; once all is moved, nothing is left to do.
namespace CopyRelocation {

// Moves every copy of the earlier folder into the applications folder (under the
// next free "<name> 2.app"… when another app holds its name), re-registers the
// copies the desktop knew at their old place, then removes the earlier folder and
// ~/Applications once they are empty. What is not a copy stays where it is; a copy
// that cannot be moved stays too and is tried again at the next start. Never throws.
void moveEarlierCopies();

// Where the Space's copy that `bundlePath` names is now: in the applications folder,
// when `bundlePath` lay in the earlier folder and nothing is left there. Nothing when
// the copy did not move.
std::optional<std::filesystem::path> movedCopy(const std::filesystem::path& bundlePath, const Uuid& spaceID);

} // namespace CopyRelocation
} // namespace ovl
