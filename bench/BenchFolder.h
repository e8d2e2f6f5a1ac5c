#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace ovl::bench {

// A fresh folder for a benchmark's files inside the folder given as the program's
// first argument (default: the system's temporary folder), so the figures can be
// taken on a chosen file system; nothing when it cannot be made.
inline std::optional<std::filesystem::path> makeBenchFolder(int argc, char* argv[])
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
