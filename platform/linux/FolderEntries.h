#pragma once

#include <dirent.h>
#include <filesystem>
#include <string>
#include <vector>

namespace ovl::platform {

// One entry of a folder: its name and its kind as readdir names it (DT_DIR, DT_LNK,
// DT_REG…), looked up where the file system leaves it open (DT_UNKNOWN).
struct FolderEntry {
    std::string name;
    unsigned char type;
};

// What the open folder `dir`, at `path`, holds but "." and "..". Throws FileError.
std::vector<FolderEntry> folderEntries(DIR* dir, const std::filesystem::path& path);

// Where the link `name` in the open folder `folder` (or AT_FDCWD) points, at whatever
// length; `path` names the link in the error. Throws FileError.
std::string linkTarget(int folder, const char* name, const std::filesystem::path& path);

} // namespace ovl::platform
