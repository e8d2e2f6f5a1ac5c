#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ovl::platform {

// The value of an environment variable, or nothing when it is unset.
std::optional<std::string> environmentValue(const char* name);

// The user's home folder: HOME, else the password database.
std::filesystem::path homeFolder();

// An XDG base folder: the variable's value when it is an absolute path, else the
// default under the home folder (".config", ".local/share", ".cache", ".local/state").
std::filesystem::path xdgConfigHome();
std::filesystem::path xdgDataHome();
std::filesystem::path xdgCacheHome();
std::filesystem::path xdgStateHome();

// The program of that name in a folder of PATH that the user may execute; nothing
// when there is none. A name with a slash is not looked up, and PATH entries that
// are not absolute (the working folder) are skipped.
std::optional<std::filesystem::path> findProgramOnPath(const std::string& name);

} // namespace ovl::platform
