/*
 * Writes a Space's lock file and checks whether the one on disk is already right. Both sides take
 * their bytes from SpaceLock::lockFileData, so the comparison is exact, and a folder or file that
 * cannot be examined counts as not holding the lock.
 */
#include "model/LockFile.h"

#include "platform/AtomicFile.h"
#include "platform/FileContents.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl {

namespace {

bool ownedWithMode(const struct stat& info, mode_t type, mode_t mode)
{
    // The permission bits must match exactly, so a stricter mode such as 0400 also fails.
    return (info.st_mode & S_IFMT) == type && info.st_uid == ::geteuid() && (info.st_mode & 07777) == mode;
}

} // namespace

void writeLockFile(const platform::FolderHandle& spaceFolder, const SpaceLock& lock)
{
    platform::writeFileAtomicallyWithMode(spaceFolder, kLockFileName, SpaceLock::lockFileData(lock), 0600);
}

bool lockFileHolds(const std::filesystem::path& spaceFolder, const SpaceLock& lock)
{
    struct stat info {};
    if (::lstat(spaceFolder.c_str(), &info) != 0 || !ownedWithMode(info, S_IFDIR, 0700))
        return false;
    const int fd = ::open((spaceFolder / kLockFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const std::string expected = SpaceLock::lockFileData(lock);
    // One byte more than expected, to see a file that grew meanwhile.
    std::optional<std::string> found;
    // Examines the opened descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd, &info) == 0 && ownedWithMode(info, S_IFREG, 0600))
        found = platform::readOpenFileStart(fd, expected.size() + 1);
    const bool same = found && *found == expected;
    ::close(fd);
    return same;
}

} // namespace ovl
