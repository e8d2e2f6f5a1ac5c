#pragma once

#include "model/lock/SpaceLock.h"
#include "platform/FolderHandle.h"

#include <filesystem>

namespace ovl {

// Writes lock.json (SpaceLock::lockFileData) into a Space's folder for its copy.
// The file holds the lock's hash, so it is written whole and atomically with mode
// 0600 (the folder itself is opened as its owner's alone, see openSpaceFolder).
// Throws platform::FileError.
void writeLockFile(const platform::FolderHandle& spaceFolder, const SpaceLock& lock);

// Whether the Space folder at `spaceFolder` already holds what writeLockFile would
// write: the folder its owner's alone, lock.json a file of this user's that only they
// can read, with the same bytes. Neither follows a symbolic link. Reading is all a
// start of Ombrivel needs where nothing changed, instead of writing every file anew.
bool lockFileHolds(const std::filesystem::path& spaceFolder, const SpaceLock& lock);

inline constexpr const char* kLockFileName = "lock.json";

} // namespace ovl
