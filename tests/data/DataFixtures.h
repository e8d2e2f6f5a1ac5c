#pragma once

#include "model/Space.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ovl::test {

// A Space record as the application would keep it, with folder name and slug made
// from the app and Space names.
Space makeSpace(const std::string& appName, const std::string& name,
                const std::string& bundleID = "com.example.sample", AppEngine engine = AppEngine::Chromium);

// One entry of a zip written entry by entry, for archives a backup never makes.
struct ZipEntry {
    std::string name;
    std::string contents; // a file's contents, or a link's target
    enum class Type { File, Folder, Link } type = Type::File;
};
void writeZip(const std::filesystem::path& file, const std::vector<ZipEntry>& entries);

} // namespace ovl::test
