/*
 * Reads a whole file through a descriptor, so that a missing file (nothing) stays distinct from an
 * empty one (empty text) and from one that cannot be read (an exception).
 */
#include "data/FileItems.h"

#include "platform/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ovl {

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw platform::FileError(errno, "Couldn\u2019t read", path);
    }
    std::string text;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0)
            break;
        if (n < 0) {
            // A signal interrupted the read before data arrived, so it is tried again.
            if (errno == EINTR)
                continue;
            // Saved first, since close may overwrite errno.
            const int error = errno;
            ::close(fd);
            throw platform::FileError(error, "Couldn\u2019t read", path);
        }
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    return text;
}

} // namespace ovl
