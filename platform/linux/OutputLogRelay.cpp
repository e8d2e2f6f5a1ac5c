// ombrivel-output-log FILE: keeps what a copy writes to its standard output and error
// (this program's standard input) in FILE, readable by the user alone. The file holds
// the latest output only: when it would grow past its limit, the older part goes, at
// a line break. A copy may run for weeks, long after Ombrivel has quit; this small
// program outlives Ombrivel with it, so the copy never writes into a closed pipe.

#include "platform/OutputLog.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using ovl::platform::OutputLog::kKeptAfterTrim;
using ovl::platform::OutputLog::kSizeLimit;

bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool readAll(int fd, char* data, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

// Keeps the last part of the file, from the first line that starts in it; the size
// the file has afterwards (nothing on failure).
off_t trim(int fd, off_t size, std::vector<char>& buffer)
{
    const off_t tail = std::min<off_t>(size, static_cast<off_t>(buffer.size()));
    if (!readAll(fd, buffer.data(), static_cast<std::size_t>(tail), size - tail))
        return -1;
    std::string_view kept(buffer.data(), static_cast<std::size_t>(tail));
    if (const auto lineEnd = kept.find('\n'); lineEnd != std::string_view::npos && lineEnd + 1 < kept.size())
        kept.remove_prefix(lineEnd + 1);
    if (::lseek(fd, 0, SEEK_SET) < 0 || !writeAll(fd, kept.data(), kept.size()))
        return -1;
    const auto newSize = static_cast<off_t>(kept.size());
    return ::ftruncate(fd, newSize) == 0 ? newSize : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::signal(SIGPIPE, SIG_IGN);
    int log = ::open(argv[1], O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (log >= 0 && ::fchmod(log, 0600) != 0) {
        ::close(log);
        log = -1;
    }

    // Whatever happens to the file, the input is read to its end: a writer whose
    // output is not read would stop, or end on a broken pipe.
    std::vector<char> chunk(64 * 1024);
    std::vector<char> kept(kKeptAfterTrim);
    off_t size = 0;
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (log < 0)
            continue;
        if (size + got > static_cast<off_t>(kSizeLimit))
            size = trim(log, size, kept);
        if (size < 0 || !writeAll(log, chunk.data(), static_cast<std::size_t>(got))) {
            ::close(log);
            log = -1;
            continue;
        }
        size += got;
    }
    if (log >= 0)
        ::close(log);
    return 0;
}
