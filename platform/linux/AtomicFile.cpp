/*
 * Replaces whole files so that a reader finds either the old contents or the new, not a
 * half-written mix. The public write functions lead to write, which checks the name and picks the
 * mode, and on to replaceFile, which fills a temporary file in the same folder and renames it over
 * the target. All steps go through one open folder descriptor, so they stay in the same folder
 * even if its path changes meanwhile. Contents are synced before the rename; the folder's own
 * record of the rename is synced only by syncParentFolder.
 */
#include "platform/AtomicFile.h"

#include "platform/ChildStarts.h"
#include "platform/FileContents.h"
#include "platform/FileError.h"
#include "platform/FolderHandle.h"
#include "UniqueFd.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::platform {
namespace {

constexpr const char* kWriteAction = "Couldn\u2019t write";

mode_t defaultCreationMode()
{
    // The mask can be read here only by setting it, so it is put back at once. A mask of 022 gives
    // 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void writeAll(int fd, std::string_view contents, const std::filesystem::path& path)
{
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        // One call may take fewer bytes than asked, so the loop goes on from where it stopped; a
        // call broken off by a signal is simply repeated.
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(errno, kWriteAction, path);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

// A new, empty file beside `name` in the folder, by a name no one else has.
std::string createTemporary(int folder, const std::string& name, UniqueFd& fd,
                            const std::filesystem::path& path)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    // The array holds 62 letters and digits plus the closing zero byte, so 63 - 2 = 61 is the last
    // usable index.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = "." + name + ".";
        for (int i = 0; i < 6; ++i)
            temporary += kLetters[pick(generator)];
        // O_EXCL makes the call fail on a taken name instead of opening someone else's file, and
        // 0600 keeps others out until replaceFile sets the final mode.
        fd.reset(
            ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid())
            return temporary;
        // Only a taken name is worth another try; other errors would come back each time.
        if (errno != EEXIST)
            break;
    }
    throw FileError(errno, kWriteAction, path);
}

void replaceFile(int folder, const std::string& name, const std::filesystem::path& path,
                 std::string_view contents, mode_t mode)
{
    // A program may be run the moment it is in place.
    const ProgramWrite writing((mode & 0111) != 0);
    UniqueFd fd;
    const std::string temporary = createTemporary(folder, name, fd, path);
    try {
        // Unlike the mode given to openat, this one is not cut down by the umask.
        if (::fchmod(fd.get(), mode) != 0)
            throw FileError(errno, kWriteAction, path);
        writeAll(fd.get(), contents, path);
        // Must come before the rename: otherwise a crash could leave the final name on a file
        // whose data never reached the disk.
        if (::fsync(fd.get()) != 0)
            throw FileError(errno, kWriteAction, path);
        // Released first, so that the descriptor is not closed a second time when fd goes out of
        // scope.
        if (::close(fd.release()) != 0)
            throw FileError(errno, kWriteAction, path);
        if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0)
            throw FileError(errno, kWriteAction, path);
    } catch (...) {
        ::unlinkat(folder, temporary.c_str(), 0);
        throw;
    }
}

// Whether `name` is a regular file (not a link) that holds exactly `contents`.
bool holds(int folder, const std::string& name, std::string_view contents)
{
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the S_ISREG check then turns
    // down.
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat file {};
    if (!fd.valid() || ::fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode))
        return false;
    // A byte more than expected, to see a longer file.
    const auto found = readOpenFileStart(fd.get(), contents.size() + 1);
    return found && *found == contents;
}

// The mode of the regular file at `name` when there is one (a link is not one).
std::optional<mode_t> existingMode(int folder, const std::string& name)
{
    struct stat existing {};
    // The mask drops the file type bits: 0100755 becomes 0755.
    if (::fstatat(folder, name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return std::nullopt;
}

void write(int folder, const std::string& name, const std::filesystem::path& path, std::string_view contents,
           std::optional<mode_t> mode, bool keepExistingMode)
{
    // The name is used relative to the folder, so a slash or ".." would lead out of it. A path
    // that ends in a slash arrives here with an empty name.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        throw FileError(EINVAL, kWriteAction, path);
    const std::optional<mode_t> existing = keepExistingMode ? existingMode(folder, name) : std::nullopt;
    // An existing file's mode wins over the one asked for: with keepExistingMode, a 0600 file
    // stays 0600 even when the caller passes 0644.
    replaceFile(folder, name, path, contents, existing.value_or(mode.value_or(defaultCreationMode())));
}

// The parent folder of a path, as the path names it (links on the way followed).
UniqueFd openParent(const std::filesystem::path& path)
{
    const std::filesystem::path parent = path.has_parent_path() ? path.parent_path() : ".";
    UniqueFd folder(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        throw FileError(errno, kWriteAction, path);
    return folder;
}

} // namespace

void writeFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         std::optional<mode_t> mode)
{
    // The temporary UniqueFd lives until the end of this statement, so the descriptor stays open
    // throughout write.
    write(openParent(path).get(), path.filename().string(), path, contents, mode, true);
}

void writeFileAtomicallyWithMode(const std::filesystem::path& path, std::string_view contents, mode_t mode)
{
    write(openParent(path).get(), path.filename().string(), path, contents, mode, false);
}

void syncParentFolder(const std::filesystem::path& path)
{
    const UniqueFd folder = openParent(path);
    if (::fsync(folder.get()) != 0)
        throw FileError(errno, kWriteAction, path);
}

void writeFileAtomically(const FolderHandle& folder, std::string_view name, std::string_view contents,
                         std::optional<mode_t> mode)
{
    write(folder.fd(), std::string(name), folder.path() / name, contents, mode, true);
}

void writeFileAtomicallyWithMode(const FolderHandle& folder, std::string_view name, std::string_view contents,
                                 mode_t mode)
{
    write(folder.fd(), std::string(name), folder.path() / name, contents, mode, false);
}

void writeFileAtomicallyIfChanged(const FolderHandle& folder, std::string_view name,
                                  std::string_view contents)
{
    if (!holds(folder.fd(), std::string(name), contents))
        writeFileAtomically(folder, name, contents);
}

} // namespace ovl::platform
