#include "FileReading.h"

#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace ovl::platform {

std::optional<std::string> readFileContents(const std::filesystem::path& file, int* error)
{
    UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid()) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    std::string contents;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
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

std::filesystem::path procPath(pid_t pid, std::string_view name)
{
    return std::filesystem::path("/proc") / std::to_string(pid) / name;
}

} // namespace ovl::platform
