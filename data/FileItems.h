#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace ovl {

// Small questions and clean-ups on items of the file system that the Space data
// operations share. Links are looked at, never followed.

// Whether anything, a dangling link included, is at the path.
inline bool itemExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// A folder itself, not a link to one.
inline bool isRealFolder(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

// Removes the item with all it holds; a failure is ignored.
inline void removeItemQuietly(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// The whole file, or nothing when there is no file at the path. Throws
// platform::FileError when it exists but cannot be read.
std::optional<std::string> readFileIfPresent(const std::filesystem::path& path);

} // namespace ovl
