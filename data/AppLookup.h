#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace ovl {

// Where the app with this bundle identifier is installed: the first app bundle of
// the catalogue's folders that has it. Nothing when none does; never fails.
//
// The least a restore needs. The application state will own the system-wide lookup
// (desktop entries of installed apps included) and hand it to the restore instead.
std::optional<std::filesystem::path> appURLForBundleID(const std::string& bundleID);

// The same lookup for several identifiers with one search of the folders: each one
// found, with its bundle.
std::map<std::string, std::filesystem::path> appURLsForBundleIDs(const std::set<std::string>& bundleIDs);

} // namespace ovl
