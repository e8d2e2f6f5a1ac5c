/*
 * Lists the extended attributes of a path and removes the user's own ones from a whole tree. Both
 * ways go through listNames. Links are handled as themselves and never followed. The first failure
 * throws a FileError, and attributes removed up to then stay removed.
 */
#include "platform/ExtendedAttributes.h"

#include "platform/FileError.h"

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace ovl::platform {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> listNames(const fs::path& path)
{
    for (;;) {
        // The first call asks only for the size; the list may grow before the second, which then
        // fails with ERANGE and starts the loop again.
        ssize_t size = ::llistxattr(path.c_str(), nullptr, 0);
        if (size < 0) {
            // A file system without extended attributes counts as having none.
            if (errno == ENOTSUP)
                return {};
            throw FileError(errno, "Couldn\u2019t read the attributes of", path);
        }
        // Most files have none: no second call to fetch an empty list.
        if (size == 0)
            return {};
        std::string buffer(static_cast<size_t>(size), '\0');
        ssize_t got = ::llistxattr(path.c_str(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == ERANGE)
                continue; // attributes were added in between; ask again
            throw FileError(errno, "Couldn\u2019t read the attributes of", path);
        }
        std::vector<std::string> names;
        // The names stand one after another, each ended by a zero byte. For "user.a" and "user.bc"
        // got is 15: the first ends at 6, the second runs from 7 to 14, and start becomes 15,
        // which ends the loop.
        for (size_t start = 0; start < static_cast<size_t>(got);) {
            size_t end = buffer.find('\0', start);
            if (end == std::string::npos)
                end = static_cast<size_t>(got);
            if (end > start)
                names.emplace_back(buffer, start, end - start);
            start = end + 1;
        }
        std::sort(names.begin(), names.end());
        return names;
    }
}

// Only the user namespace belongs to the user's own data; security and system
// attributes (SELinux labels, ACLs) are left to the system.
void clearOne(const fs::path& path)
{
    for (const auto& name : listNames(path)) {
        if (!std::string_view(name).starts_with("user."))
            continue;
        // ENODATA means the attribute vanished after it was listed, which is as good as removed.
        if (::lremovexattr(path.c_str(), name.c_str()) != 0 && errno != ENODATA)
            throw FileError(errno, "Couldn\u2019t remove the attributes of", path);
    }
}

} // namespace

void clearExtendedAttributesRecursively(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        throw FileError(errno, "Couldn\u2019t read", path);
    // The iterator below gives only what is inside the folder, so the path itself is cleared here.
    clearOne(path);
    if (!S_ISDIR(info.st_mode))
        return;
    std::error_code error;
    fs::recursive_directory_iterator it(path, fs::directory_options::none, error);
    if (error)
        throw FileError(error.value(), "Couldn\u2019t read", path);
    // A failed increment sets the iterator to the end, so the loop stops and the error is looked
    // at after it.
    for (const fs::recursive_directory_iterator end; it != end; it.increment(error))
        clearOne(it->path());
    if (error)
        throw FileError(error.value(), "Couldn\u2019t read", path);
}

std::vector<std::string> extendedAttributeNames(const fs::path& path)
{
    return listNames(path);
}

} // namespace ovl::platform
