#pragma once

#include "model/lock/SpaceLock.h"
#include "platform/FolderHandle.h"

namespace ovl {

// Writes lock.json (SpaceLock::lockFileData) into a Space's folder for its copy.
// The file holds the lock's hash, so it is written whole and atomically with mode
// 0600 (the folder itself is opened as its owner's alone, see openSpaceFolder).
// Throws platform::FileError.
void writeLockFile(const platform::FolderHandle& spaceFolder, const SpaceLock& lock);

inline constexpr const char* lockFileName = "lock.json";

} // namespace ovl
