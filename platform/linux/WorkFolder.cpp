/*
 * Marks a folder as in use with a shared flock on the folder itself, and empties it when no such
 * lock is held. Claims can coexist, while clearing needs the lock exclusively and gives up at once
 * otherwise.
 */
#include "platform/WorkFolder.h"

#include "platform/FileError.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <vector>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

int lockWaitingOnSignals(int fd, int operation)
{
    int result;
    do
        result = ::flock(fd, operation);
    while (result != 0 && errno == EINTR);
    return result;
}

} // namespace

WorkFolderClaim::WorkFolderClaim(const fs::path& folder)
{
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw FileError(error.value(), "Couldn\u2019t create the folder", folder);
    // O_CLOEXEC keeps programs started later from inheriting the descriptor, which would hold the
    // lock past the life of this claim.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid() || lockWaitingOnSignals(fd.get(), LOCK_SH) != 0)
        throw FileError(errno, "Couldn\u2019t work in the folder", folder);
    m_fd = fd.release();
}

WorkFolderClaim::~WorkFolderClaim()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool clearUnclaimedWorkFolder(const fs::path& folder)
{
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return errno == ENOENT;
    if (lockWaitingOnSignals(fd.get(), LOCK_EX | LOCK_NB) != 0)
        return false;
    // Held until everything is gone: an operation that starts meanwhile waits.
    std::vector<fs::path> leftovers;
    // The listing is finished before the first removal, since it is unspecified what an iterator
    // sees of a directory that changes under it.
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        leftovers.push_back(it->path());
    // The folder itself stays, so a claim waiting for the lock gets a directory that still exists.
    for (const fs::path& leftover : leftovers)
        fs::remove_all(leftover, error);
    return true;
}

} // namespace ovl::platform
