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

} // namespace ovl::platform
