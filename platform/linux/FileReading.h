#pragma once

#include "platform/FileContents.h"

#include <sys/types.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ovl::platform {

// /proc/<pid>/<name>.
std::filesystem::path procPath(pid_t pid, std::string_view name);

// A /proc file of a process; nothing when the process ended or belongs to someone else.
inline std::optional<std::string> readProcFile(pid_t pid, std::string_view name)
{
    return readFileContents(procPath(pid, name));
}

inline std::optional<std::uint64_t> parseUnsigned(std::string_view text)
{
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace ovl::platform
