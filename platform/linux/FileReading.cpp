/*
 * Reads a file into memory through plain descriptors, up to a byte limit or to its end. The path
 * versions open the file and hand over to the descriptor version, which does not close what it is
 * given; failures put errno in `error` when the caller passed one.
 */
#include "FileReading.h"

#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace ovl::platform {

std::optional<std::string> readOpenFileStart(int fd, std::size_t maxBytes, int* error)
{
    std::string contents;
    char buffer[8192];
    while (contents.size() < maxBytes) {
        // The last read is cut to what is left, so the result stays within maxBytes: with 10000 it
        // asks for 8192, then 1808.
        ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, maxBytes - contents.size()));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = errno;
            return std::nullopt;
        }
        if (n == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    return contents;
}

std::optional<std::string> readFileStart(const std::filesystem::path& file, std::size_t maxBytes, int* error)
{
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    return readOpenFileStart(fd.get(), maxBytes, error);
}

std::optional<std::string> readFileContents(const std::filesystem::path& file, int* error)
{
    return readFileStart(file, std::numeric_limits<std::size_t>::max(), error);
}

std::filesystem::path procPath(pid_t pid, std::string_view name)
{
    return std::filesystem::path("/proc") / std::to_string(pid) / name;
}

} // namespace ovl::platform
