#include "platform/Clone.h"

#include "FolderEntries.h"
#include "platform/ChildStarts.h"
#include "platform/FileError.h"
#include "platform/FileHashes.h"
#include "Sha256.h"
#include "SideBySide.h"
#include "UniqueFd.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <mutex>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ovl::platform {
namespace {

namespace fs = std::filesystem;

// The threads a copy or a removal of a tree works with: more gain little, the file
// system's own locks being shared, on a machine that does other things meanwhile.
unsigned treeThreads()
{
    return std::clamp(std::thread::hardware_concurrency(), 1u, 6u);
}

bool sameContentStamp(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// The files of a folder tree are copied on several threads while one thread walks
// the tree, makes its folders and links and hands out the files: a copy of many small
// files spends its time in the file system's work for each file, which runs side by
// side for different files. Each thread hashes the files it copies, right after
// copying them, while their pages are fresh in memory.
class TreeCopier {
public:
    TreeCopier(fs::path top, FileHashes* hashes) : m_top(std::move(top)), m_hashes(hashes) {}
    ~TreeCopier() { stop(); }
    TreeCopier(const TreeCopier&) = delete;
    TreeCopier& operator=(const TreeCopier&) = delete;

    CloneOutcome outcome() const
    {
        const std::lock_guard lock(m_mutex);
        return m_outcome;
    }
    // Whether the top item was made by this copy; only then may a failure remove it.
    bool createdTop() const { return m_createdTop; }

    // Copies `source` to `destination` whole: returns once every file is copied,
    // or throws the first failure once no file is being copied any more.
    void copyAll(const fs::path& source, const fs::path& destination)
    {
        struct stat info {};
        if (::lstat(source.c_str(), &info) != 0)
            throw FileError(errno, "Couldn\u2019t read", source);
        if (!S_ISDIR(info.st_mode)) {
            copyItem(source, destination, info);
            return;
        }
        startWorkers();
        copyFolder(source, destination, info);
        finish();
        // A folder's entries change its time and a read-only folder takes none: its
        // mode and time are set once everything in it is there, the innermost first.
        for (auto folder = m_folders.rbegin(); folder != m_folders.rend(); ++folder) {
            if (::chmod(folder->path.c_str(), folder->mode) != 0)
                throw FileError(errno, "Couldn\u2019t copy to", folder->path);
            keepTimes(folder->path, folder->times, 0);
        }
    }

    // Stops handing out files and waits for the threads; files not yet copied stay so.
    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.clear();
            m_stopping = true;
        }
        m_ready.notify_all();
        for (auto& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    struct FileJob {
        fs::path source;
        fs::path destination;
    };
    struct MadeFolder {
        fs::path path;
        mode_t mode;
        std::array<timespec, 2> times;
    };

    static constexpr std::size_t kQueueLength = 256;

    static void keepTimes(const fs::path& path, const std::array<timespec, 2>& times, int flags)
    {
        ::utimensat(AT_FDCWD, path.c_str(), times.data(), flags);
    }

    void startWorkers()
    {
        const unsigned workers = treeThreads();
        for (unsigned i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    // Waits until every file handed out is copied; throws the first failure.
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_ready.notify_all();
        for (auto& thread : m_threads)
            thread.join();
        m_threads.clear();
        if (m_failure)
            std::rethrow_exception(m_failure);
    }

    void handOut(FileJob job)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_jobs.size() < kQueueLength || m_failure; });
        if (m_failure)
            std::rethrow_exception(m_failure);
        m_jobs.push_back(std::move(job));
        lock.unlock();
        m_ready.notify_one();
    }

    void work()
    {
        for (;;) {
            FileJob job;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_jobs.empty() || m_stopping; });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            m_room.notify_one();
            try {
                copyFile(job.source, job.destination);
            } catch (...) {
                {
                    const std::lock_guard lock(m_mutex);
                    if (!m_failure)
                        m_failure = std::current_exception();
                    m_jobs.clear();
                }
                m_room.notify_all();
            }
        }
    }

    // An item other than a folder, on the walking thread.
    void copyItem(const fs::path& source, const fs::path& destination, const struct stat& info)
    {
        if (S_ISLNK(info.st_mode))
            copySymlink(source, destination, info);
        else if (S_ISREG(info.st_mode))
            copyFile(source, destination);
        // Sockets, pipes and devices carry no data worth keeping; a live socket
        // cannot be copied at all.
    }

    void copySymlink(const fs::path& source, const fs::path& destination, const struct stat& info)
    {
        const std::string target = linkTarget(AT_FDCWD, source.c_str(), source);
        if (::symlink(target.c_str(), destination.c_str()) != 0)
            throw FileError(errno, "Couldn\u2019t create", destination);
        noteCreated(destination);
        keepTimes(destination, {info.st_atim, info.st_mtim}, AT_SYMLINK_NOFOLLOW);
    }

    void copyFolder(const fs::path& source, const fs::path& destination, const struct stat& info)
    {
        // Owner-only while it is filled, so a read-only source folder can still be copied.
        if (::mkdir(destination.c_str(), 0700) != 0)
            throw FileError(errno, "Couldn\u2019t create", destination);
        noteCreated(destination);
        m_folders.push_back({destination, info.st_mode & 07777, {info.st_atim, info.st_mtim}});
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(source.c_str()), ::closedir);
        if (!dir)
            throw FileError(errno, "Couldn\u2019t read", source);
        const std::vector<FolderEntry> entries = folderEntries(dir.get(), source);
        dir.reset();
        for (const auto& [name, type] : entries) {
            // A regular file goes to the copying threads as it is; they look at it
            // when they open it.
            if (type == DT_REG) {
                handOut({source / name, destination / name});
                continue;
            }
            struct stat entryInfo {};
            if (::lstat((source / name).c_str(), &entryInfo) != 0)
                throw FileError(errno, "Couldn\u2019t read", source / name);
            if (S_ISDIR(entryInfo.st_mode))
                copyFolder(source / name, destination / name, entryInfo);
            else if (S_ISREG(entryInfo.st_mode))
                handOut({source / name, destination / name});
            else
                copyItem(source / name, destination / name, entryInfo);
        }
    }

    void copyFile(const fs::path& source, const fs::path& destination)
    {
        // Not blocking: what was a file when it was listed may be a pipe by now.
        UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!in.valid())
            throw FileError(errno, "Couldn\u2019t read", source);
        struct stat sourceBefore {};
        if (::fstat(in.get(), &sourceBefore) != 0)
            throw FileError(errno, "Couldn\u2019t read", source);
        if (!S_ISREG(sourceBefore.st_mode))
            return;
        // A copied program may be run as soon as the copy returns.
        const ProgramWrite writing((sourceBefore.st_mode & 0111) != 0);
        UniqueFd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.valid())
            throw FileError(errno, "Couldn\u2019t create", destination);
        noteCreated(destination);

        if (!tryClone(in.get(), out.get()))
            copyData(in.get(), out.get(), source, destination);

        if (::fchmod(out.get(), sourceBefore.st_mode & 07777) != 0)
            throw FileError(errno, "Couldn\u2019t copy to", destination);
        const std::array<timespec, 2> times{sourceBefore.st_atim, sourceBefore.st_mtim};
        ::futimens(out.get(), times.data());
        if (m_hashes)
            keepHash(in.get(), sourceBefore, out.get());
        if (::close(out.release()) != 0)
            throw FileError(errno, "Couldn\u2019t write", destination);
    }

    // A copy holds what its source held, so the source is read: its pages were just
    // read for the copy (a clone shares the blocks but not the cached pages). A
    // source that changed meanwhile gives no hash, and the file is read when it is
    // sealed.
    void keepHash(int in, const struct stat& sourceBefore, int out)
    {
        struct stat made {};
        if (::fstat(out, &made) != 0)
            return;
        auto digest = sha256OfOpenFile(in);
        struct stat after {};
        if (digest && ::fstat(in, &after) == 0 && sameContentStamp(sourceBefore, after))
            m_hashes->add(made, std::move(*digest));
    }

    // Once the file system has refused one clone it refuses them all; the rest of
    // the tree goes straight to copying.
    bool tryClone(int in, int out)
    {
        if (!m_cloning)
            return false;
        if (::ioctl(out, FICLONE, in) == 0)
            return true;
        const int refusal = errno;
        const std::lock_guard lock(m_mutex);
        if (m_outcome.cloned) {
            m_outcome.cloned = false;
            m_outcome.cloneErrno = refusal;
        }
        m_cloning = false;
        return false;
    }

    void copyData(int in, int out, const fs::path& source, const fs::path& destination)
    {
        if (m_rangeCopyWorks) {
            for (;;) {
                ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
                if (n > 0)
                    continue;
                if (n == 0)
                    return;
                if (errno == EINTR)
                    continue;
                if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
                    throw FileError(errno, "Couldn\u2019t copy to", destination);
                m_rangeCopyWorks = false;
                break;
            }
            // Start over from the beginning: a refused range copy may have moved nothing or part.
            if (::lseek(in, 0, SEEK_SET) < 0 || ::lseek(out, 0, SEEK_SET) < 0 || ::ftruncate(out, 0) != 0)
                throw FileError(errno, "Couldn\u2019t copy to", destination);
        }
        std::vector<char> buffer(1 << 17);
        for (;;) {
            ssize_t n = ::read(in, buffer.data(), buffer.size());
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                throw FileError(errno, "Couldn\u2019t read", source);
            }
            if (n == 0)
                return;
            for (ssize_t done = 0; done < n;) {
                ssize_t w = ::write(out, buffer.data() + done, static_cast<size_t>(n - done));
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    throw FileError(errno, "Couldn\u2019t write", destination);
                }
                done += w;
            }
        }
    }

    // Only the walking thread makes the top item (a folder, or the one file copied).
    void noteCreated(const fs::path& path)
    {
        if (path == m_top)
            m_createdTop = true;
    }

    const fs::path m_top;
    FileHashes* const m_hashes;
    bool m_createdTop = false;
    std::vector<MadeFolder> m_folders;
    std::atomic<bool> m_cloning{true};
    std::atomic<bool> m_rangeCopyWorks{true};

    mutable std::mutex m_mutex;
    CloneOutcome m_outcome;
    std::condition_variable m_ready, m_room;
    std::deque<FileJob> m_jobs;
    bool m_stopping = false;
    std::exception_ptr m_failure;
    std::vector<std::thread> m_threads;
};

// A folder of a tree being removed and the names of what it holds other than folders.
struct FolderToEmpty {
    fs::path path;
    std::vector<std::string> names;
};

// Lists the folders of the tree at `top`, each before the folders inside it. Throws
// FileError.
std::vector<FolderToEmpty> foldersOf(const fs::path& top)
{
    std::vector<FolderToEmpty> folders{{top, {}}};
    for (std::size_t i = 0; i < folders.size(); ++i) {
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folders[i].path.c_str()), ::closedir);
        if (!dir)
            throw FileError(errno, "Couldn\u2019t read", folders[i].path);
        for (auto& [name, type] : folderEntries(dir.get(), folders[i].path)) {
            if (type == DT_DIR)
                folders.push_back({folders[i].path / name, {}});
            else
                folders[i].names.push_back(std::move(name));
        }
    }
    return folders;
}

} // namespace

void removeTree(const fs::path& path, std::error_code& error)
{
    error.clear();
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT)
            error.assign(errno, std::generic_category());
        return;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(path.c_str()) != 0)
            error.assign(errno, std::generic_category());
        return;
    }
    std::vector<FolderToEmpty> folders;
    try {
        folders = foldersOf(path);
    } catch (const FileError& failure) {
        error.assign(failure.code(), std::generic_category());
        return;
    }

    std::atomic<std::size_t> next{0};
    std::atomic<int> failed{0};
    auto empty = [&] {
        for (std::size_t i; !failed && (i = next++) < folders.size();) {
            if (folders[i].names.empty())
                continue;
            UniqueFd folder(::open(folders[i].path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            int problem = folder.valid() ? 0 : errno;
            for (std::size_t n = 0; !problem && n < folders[i].names.size(); ++n)
                if (::unlinkat(folder.get(), folders[i].names[n].c_str(), 0) != 0 && errno != ENOENT)
                    problem = errno;
            int none = 0;
            if (problem)
                failed.compare_exchange_strong(none, problem);
        }
    };
    runSideBySide(std::min<std::size_t>(treeThreads(), folders.size()), empty);
    if (failed) {
        error.assign(failed, std::generic_category());
        return;
    }
    // The innermost folders first, each empty by then.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder) {
        if (::rmdir(folder->path.c_str()) != 0 && errno != ENOENT) {
            error.assign(errno, std::generic_category());
            return;
        }
    }
}

CloneOutcome cloneItem(const fs::path& source, const fs::path& destination, FileHashes* hashes)
{
    struct stat existing {};
    if (::lstat(destination.c_str(), &existing) == 0)
        throw FileError(EEXIST, "Couldn\u2019t copy to", destination);
    TreeCopier copier(destination, hashes);
    try {
        copier.copyAll(source, destination);
    } catch (...) {
        // No thread may still be making files in what is removed.
        copier.stop();
        if (copier.createdTop()) {
            std::error_code ignored;
            fs::remove_all(destination, ignored);
        }
        throw;
    }
    return copier.outcome();
}

} // namespace ovl::platform
