/*
 * Creates, looks up and removes folders, entries and links relative to an open folder descriptor,
 * so the work stays tied to that folder even if its path is later renamed or replaced. A chain
 * starts at openRoot(); child() goes one level down, and descend() and find() repeat such steps,
 * the first creating what is missing, the second just looking. Names from the caller must pass
 * isContainedFileName() before they reach the system, and links below the root are not followed.
 * Each handle owns its descriptor, which is -1 once moved from.
 */
#include "platform/FolderHandle.h"

#include "platform/ContainedName.h"
#include "platform/FileError.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

constexpr const char* kCreateAction = "Couldn\u2019t create the folder";
constexpr const char* kRestrictAction = "Couldn\u2019t restrict access to the folder";

mode_t creationMode(FolderAccess access)
{
    return access == FolderAccess::OwnerOnly ? 0700 : 0777;
}

void restrict(int fd, FolderAccess access, const fs::path& path)
{
    // The descriptor has no FolderHandle yet, so it is closed here before throwing; errno is saved
    // first because close() may change it. Standard access leaves the folder's mode alone.
    if (access == FolderAccess::OwnerOnly && ::fchmod(fd, 0700) != 0) {
        const int error = errno;
        ::close(fd);
        throw FileError(error, kRestrictAction, path);
    }
}

} // namespace

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_path(std::move(other.m_path))
{
}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_path = std::move(other.m_path);
    }
    return *this;
}

FolderHandle::~FolderHandle()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

FolderHandle FolderHandle::openRoot(const fs::path& root, FolderAccess access)
{
    std::error_code error;
    fs::create_directories(root, error);
    if (error)
        throw FileError(error.value(), kCreateAction, root);
    const int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        throw FileError(errno, kCreateAction, root);
    restrict(fd, access, root);
    return FolderHandle(fd, root);
}

FolderHandle FolderHandle::child(std::string_view name, FolderAccess access) const
{
    const fs::path path = m_path / name;
    if (!isContainedFileName(name))
        throw FileError(EINVAL, kCreateAction, path);
    const std::string entry(name);
    // A folder that is already there is accepted; restrict() below then still sets it to 0700 for
    // OwnerOnly, which mkdirat would not do.
    if (::mkdirat(m_fd, entry.c_str(), creationMode(access)) != 0 && errno != EEXIST)
        throw FileError(errno, kCreateAction, path);
    // A link in the folder's place fails here (ELOOP), a file or anything else too
    // (ENOTDIR): neither is followed or changed.
    const int fd = ::openat(m_fd, entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw FileError(errno, kCreateAction, path);
    restrict(fd, access, path);
    return FolderHandle(fd, path);
}

FolderHandle FolderHandle::descend(const fs::path& relative, FolderAccess access) const
{
    if (relative.empty())
        throw FileError(EINVAL, kCreateAction, m_path);
    std::optional<FolderHandle> current;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        const bool last = std::next(part) == relative.end();
        // `access` is for the last folder alone: a/b with OwnerOnly makes `a` Standard and `b`
        // 0700.
        const FolderAccess partAccess = last ? access : FolderAccess::Standard;
        const FolderHandle& parent = current ? *current : *this;
        // child() has opened the new folder before the assignment closes the old one that `parent`
        // refers to.
        current = parent.child(part->native(), partAccess);
    }
    return std::move(*current);
}

std::optional<FolderHandle> FolderHandle::find(const fs::path& relative) const
{
    // Duplicated so that `current` can close its descriptor at each step while this handle stays
    // open; an empty path yields a second handle on the same folder.
    int fd = ::dup(m_fd);
    if (fd < 0)
        return std::nullopt;
    FolderHandle current(fd, m_path);
    for (const fs::path& part : relative) {
        if (!isContainedFileName(part.native()))
            return std::nullopt;
        fd = ::openat(current.m_fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        current = FolderHandle(fd, current.m_path / part);
    }
    return current;
}

FolderHandle::EntryKind FolderHandle::kindOf(std::string_view name) const
{
    struct stat info {};
    if (!isContainedFileName(name) ||
        ::fstatat(m_fd, std::string(name).c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::None;
    if (S_ISLNK(info.st_mode))
        return EntryKind::Link;
    return S_ISDIR(info.st_mode) ? EntryKind::Folder : EntryKind::Other;
}

bool FolderHandle::isEmpty() const
{
    // Opened anew rather than duplicated, since a duplicate shares the read position. fdopendir
    // takes the descriptor over, so closedir closes it; a folder that cannot be opened counts as
    // not empty.
    const int fd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* entries = ::fdopendir(fd);
    if (!entries) {
        ::close(fd);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(entries)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(entries);
    return empty;
}

bool FolderHandle::removeEntry(std::string_view name) const
{
    if (!isContainedFileName(name))
        return false;
    const std::string entry(name);
    // Linux answers EISDIR for a folder, which the second call removes if it is empty.
    return ::unlinkat(m_fd, entry.c_str(), 0) == 0 ||
           (errno == EISDIR && ::unlinkat(m_fd, entry.c_str(), AT_REMOVEDIR) == 0);
}

bool FolderHandle::makeLink(std::string_view name, const fs::path& target) const
{
    return isContainedFileName(name) && ::symlinkat(target.c_str(), m_fd, std::string(name).c_str()) == 0;
}

} // namespace ovl::platform
