/*
 * Reads the start of a file into a string through plain POSIX calls, in chunks of 4096 bytes.
 */
#include "TimedCache.h"

#include <fcntl.h>
#include <unistd.h>

namespace ovl::shim {

std::optional<std::string> readFileStart(const char* path, std::size_t limit)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    ssize_t count = 0;
    while (text.size() < limit && (count = read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(count));
    close(fd);
    if (count < 0)
        return std::nullopt;
    // Whole chunks are appended, so a limit of 5000 can leave 8192 bytes here.
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

} // namespace ovl::shim
