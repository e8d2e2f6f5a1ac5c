#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace ovl::platform {

// Removes every user extended attribute from `path` and, when it is a folder, from
// everything below it. Symbolic links are not followed. Throws FileError for the
// first item whose attributes cannot be listed or removed.
void clearExtendedAttributesRecursively(const std::filesystem::path& path);

// The names of the extended attributes of `path`, sorted; for tests and checks.
std::vector<std::string> extendedAttributeNames(const std::filesystem::path& path);

} // namespace ovl::platform
