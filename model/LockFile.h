#pragma once

#include "model/lock/SpaceLock.h"

#include <filesystem>

namespace ovl {

// Writes lock.json (SpaceLock::lockFileData) into a Space's folder for its copy.
// The file holds the lock's hash, so it is written whole and atomically with mode
// 0600, in a folder left to its owner alone (0700). Throws platform::FileError.
void writeLockFile(const std::filesystem::path& spaceFolder, const SpaceLock& lock);

inline constexpr const char* lockFileName = "lock.json";

} // namespace ovl
