#include "data/FileItems.h"

#include "platform/FileError.h"

#include <cerrno>
#include <fstream>
#include <sstream>

namespace ovl {

std::optional<std::string> readFileIfPresent(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT)
            return std::nullopt;
        throw platform::FileError(errno, "Couldn\u2019t read", path);
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad())
        throw platform::FileError(EIO, "Couldn\u2019t read", path);
    return text.str();
}

} // namespace ovl
