#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace ovl::bench {

// A fresh folder for one benchmark run inside the folder given as the first
// argument, else the system's temporary folder. Nothing when it cannot be made.
inline std::optional<std::filesystem::path> makeWorkingFolder(int argc, char* argv[])
{
    const std::filesystem::path base =
        argc > 1 ? std::filesystem::path(argv[1]) : std::filesystem::temp_directory_path();
    std::string pattern = (base / "ovl-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        return std::nullopt;
    }
    return std::filesystem::absolute(pattern);
}

// Points everything Ombrivel reads and writes into `folder`: HOME and the XDG base
// folders under folder/home, OVL_ROOT at folder/ovl; each folder is made.
inline void keepEverythingIn(const std::filesystem::path& folder)
{
    const std::filesystem::path home = folder / "home";
    for (const auto& [name, path] : {std::pair{"HOME", home},
                                     {"XDG_CONFIG_HOME", home / ".config"},
                                     {"XDG_DATA_HOME", home / ".local/share"},
                                     {"XDG_CACHE_HOME", home / ".cache"},
                                     {"XDG_STATE_HOME", home / ".local/state"},
                                     {"OVL_ROOT", folder / "ovl"}}) {
        std::filesystem::create_directories(path);
        ::setenv(name, path.c_str(), 1);
    }
}

} // namespace ovl::bench
