/*
 * Lists an open folder and reads link targets, leaving the folder open for the caller and turning
 * system errors into FileError.
 */
#include "FolderEntries.h"

#include "platform/FileError.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::platform {

std::vector<FolderEntry> folderEntries(DIR* dir, const std::filesystem::path& path)
{
    std::vector<FolderEntry> entries;
    for (;;) {
        // readdir returns null both at the end and on failure; errno alone tells them apart, so it
        // is cleared before each call.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry)
            break;
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
                throw FileError(errno, "Couldn\u2019t read", path / name);
            type = static_cast<unsigned char>(IFTODT(info.st_mode));
        }
        entries.push_back({std::string(name), type});
    }
    if (errno != 0)
        throw FileError(errno, "Couldn\u2019t read", path);
    return entries;
}

std::string linkTarget(int folder, const char* name, const std::filesystem::path& path)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlinkat(folder, name, target.data(), target.size());
        if (n < 0)
            throw FileError(errno, "Couldn\u2019t read", path);
        // readlinkat cuts a long target without an error, so a full buffer may be incomplete and
        // is doubled: a 300-byte target fills 256, then fits in 512.
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

} // namespace ovl::platform
