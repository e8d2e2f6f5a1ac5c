#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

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

} // namespace ovl::bench
