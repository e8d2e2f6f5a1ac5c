#include "platform/AtomicFile.h"

#include "platform/FileError.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::platform {
namespace {

mode_t defaultCreationMode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, std::string_view contents, const std::filesystem::path& path)
{
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, "Couldn\u2019t write", path);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

void replaceFile(const std::filesystem::path& path, std::string_view contents, mode_t mode)
{
    std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    UniqueFd fd(::mkstemp(pattern.data()));
    if (!fd.valid())
        throw FileError(errno, "Couldn\u2019t write", path);
    const std::filesystem::path temporary = pattern;
    try {
        if (::fchmod(fd.get(), mode) != 0)
            throw FileError(errno, "Couldn\u2019t write", path);
        writeAll(fd.get(), contents, path);
        if (::fsync(fd.get()) != 0)
            throw FileError(errno, "Couldn\u2019t write", path);
        if (::close(fd.release()) != 0)
            throw FileError(errno, "Couldn\u2019t write", path);
        if (::rename(temporary.c_str(), path.c_str()) != 0)
            throw FileError(errno, "Couldn\u2019t write", path);
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::optional<mode_t> mode)
{
    struct stat existing {};
    mode_t finalMode;
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        finalMode = existing.st_mode & 07777;
    else
        finalMode = mode.value_or(defaultCreationMode());
    replaceFile(path, contents, finalMode);
}

void writeFileAtomicallyWithMode(const std::filesystem::path& path, std::string_view contents, mode_t mode)
{
    replaceFile(path, contents, mode);
}

} // namespace ovl::platform
