#include "model/LockFile.h"

#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl {

namespace {

bool ownedWithMode(const struct stat& info, mode_t type, mode_t mode)
{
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
    std::string found;
    bool same = ::fstat(fd, &info) == 0 && ownedWithMode(info, S_IFREG, 0600) &&
                info.st_size == static_cast<off_t>(expected.size());
    if (same) {
        // One byte more than expected, to see a file that grew meanwhile.
        found.resize(expected.size() + 1);
        std::size_t filled = 0;
        for (ssize_t count = 0; filled < found.size(); filled += std::size_t(count)) {
            count = ::read(fd, found.data() + filled, found.size() - filled);
            if (count <= 0) {
                same = count == 0;
                break;
            }
        }
        found.resize(filled);
        same = same && found == expected;
    }
    ::close(fd);
    return same;
}

} // namespace ovl
