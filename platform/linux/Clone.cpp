#include "platform/Clone.h"

#include "platform/FileError.h"
#include "platform/FileHashes.h"
#include "Sha256.h"
#include "UniqueFd.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <dirent.h>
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

bool sameContentStamp(const struct stat& a, const struct stat& b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
           a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ctim.tv_sec == b.st_ctim.tv_sec &&
           a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Hashes the files a copy made, on threads of its own while the copy goes on. A copy
// holds what its source held, so the source is read: its pages were just read for the
// copy (a clone shares the blocks but not the cached pages). A source that changed
// meanwhile gives no hash, and the file is read when it is sealed. The queue is short,
// since every job holds its source open.
class CopyHasher {
public:
    explicit CopyHasher(FileHashes& hashes) : m_hashes(hashes)
    {
        const unsigned workers = std::clamp(std::thread::hardware_concurrency(), 2u, 9u) - 1;
        for (unsigned i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }
    ~CopyHasher()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.clear();
        }
        finish();
    }
    CopyHasher(const CopyHasher&) = delete;
    CopyHasher& operator=(const CopyHasher&) = delete;

    void add(UniqueFd source, const struct stat& sourceBefore, const struct stat& made)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [&] { return m_jobs.size() < kQueueLength; });
        m_jobs.push_back({std::move(source), sourceBefore, made});
        m_ready.notify_one();
    }

    // Waits until every file handed over is hashed.
    void finish()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_finishing = true;
        }
        m_ready.notify_all();
        for (auto& thread : m_threads)
            thread.join();
        m_threads.clear();
    }

private:
    static constexpr std::size_t kQueueLength = 64;

    struct Job {
        UniqueFd source;
        struct stat before;
        struct stat made;
    };

    void work()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return !m_jobs.empty() || m_finishing; });
                if (m_jobs.empty())
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            m_room.notify_one();
            auto hash = sha256OfOpenFile(job.source.get());
            struct stat after {};
            if (hash && ::fstat(job.source.get(), &after) == 0 && sameContentStamp(job.before, after))
                m_hashes.add(job.made, std::move(*hash));
        }
    }

    FileHashes& m_hashes;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Job> m_jobs;
    bool m_finishing = false;
    std::vector<std::thread> m_threads;
};

class TreeCopier {
public:
    TreeCopier(fs::path top, CopyHasher* hasher) : m_top(std::move(top)), m_hasher(hasher) {}

    CloneOutcome outcome() const { return m_outcome; }
    // Whether the top item was made by this copy; only then may a failure remove it.
    bool createdTop() const { return m_createdTop; }

    void copy(const fs::path& source, const fs::path& destination)
    {
        struct stat info {};
        if (::lstat(source.c_str(), &info) != 0)
            throw FileError(errno, "Couldn\u2019t read", source);
        if (S_ISLNK(info.st_mode))
            copySymlink(source, destination, info);
        else if (S_ISDIR(info.st_mode))
            copyFolder(source, destination, info);
        else if (S_ISREG(info.st_mode))
            copyFile(source, destination, info);
        // Sockets, pipes and devices carry no data worth keeping; a live socket
        // cannot be copied at all.
    }

private:
    static void keepTimes(const fs::path& path, const struct stat& info, int flags)
    {
        const std::array<timespec, 2> times{info.st_atim, info.st_mtim};
        ::utimensat(AT_FDCWD, path.c_str(), times.data(), flags);
    }

    void copySymlink(const fs::path& source, const fs::path& destination, const struct stat& info)
    {
        std::vector<char> target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        for (;;) {
            ssize_t n = ::readlink(source.c_str(), target.data(), target.size());
            if (n < 0)
                throw FileError(errno, "Couldn\u2019t read", source);
            if (static_cast<size_t>(n) < target.size()) {
                target.resize(static_cast<size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        target.push_back('\0');
        if (::symlink(target.data(), destination.c_str()) != 0)
            throw FileError(errno, "Couldn\u2019t create", destination);
        noteCreated(destination);
        keepTimes(destination, info, AT_SYMLINK_NOFOLLOW);
    }

    void copyFolder(const fs::path& source, const fs::path& destination, const struct stat& info)
    {
        // Owner-only while it is filled, so a read-only source folder can still be copied.
        if (::mkdir(destination.c_str(), 0700) != 0)
            throw FileError(errno, "Couldn\u2019t create", destination);
        noteCreated(destination);
        std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(source.c_str()), ::closedir);
        if (!dir)
            throw FileError(errno, "Couldn\u2019t read", source);
        std::vector<std::string> names;
        errno = 0;
        while (dirent* entry = ::readdir(dir.get())) {
            std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        if (errno != 0)
            throw FileError(errno, "Couldn\u2019t read", source);
        dir.reset();
        for (const auto& name : names)
            copy(source / name, destination / name);
        if (::chmod(destination.c_str(), info.st_mode & 07777) != 0)
            throw FileError(errno, "Couldn\u2019t copy to", destination);
        keepTimes(destination, info, 0);
    }

    void copyFile(const fs::path& source, const fs::path& destination, const struct stat& info)
    {
        UniqueFd in(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!in.valid())
            throw FileError(errno, "Couldn\u2019t read", source);
        UniqueFd out(::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.valid())
            throw FileError(errno, "Couldn\u2019t create", destination);
        noteCreated(destination);

        struct stat sourceBefore {};
        const bool hashing = m_hasher && ::fstat(in.get(), &sourceBefore) == 0;

        if (!tryClone(in.get(), out.get()))
            copyData(in.get(), out.get(), source, destination);

        if (::fchmod(out.get(), info.st_mode & 07777) != 0)
            throw FileError(errno, "Couldn\u2019t copy to", destination);
        const std::array<timespec, 2> times{info.st_atim, info.st_mtim};
        ::futimens(out.get(), times.data());
        struct stat made {};
        if (hashing && ::fstat(out.get(), &made) == 0)
            m_hasher->add(std::move(in), sourceBefore, made);
        if (::close(out.release()) != 0)
            throw FileError(errno, "Couldn\u2019t write", destination);
    }

    // Once the file system has refused one clone it refuses them all; the rest of
    // the tree goes straight to copying.
    bool tryClone(int in, int out)
    {
        if (!m_outcome.cloned)
            return false;
        if (::ioctl(out, FICLONE, in) == 0)
            return true;
        m_outcome.cloned = false;
        m_outcome.cloneErrno = errno;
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

    void noteCreated(const fs::path& path)
    {
        if (path == m_top)
            m_createdTop = true;
    }

    fs::path m_top;
    CopyHasher* m_hasher;
    CloneOutcome m_outcome;
    bool m_createdTop = false;
    bool m_rangeCopyWorks = true;
};

} // namespace

CloneOutcome cloneItem(const fs::path& source, const fs::path& destination, FileHashes* hashes)
{
    struct stat existing {};
    if (::lstat(destination.c_str(), &existing) == 0)
        throw FileError(EEXIST, "Couldn\u2019t copy to", destination);
    std::optional<CopyHasher> hasher;
    if (hashes)
        hasher.emplace(*hashes);
    TreeCopier copier(destination, hasher ? &*hasher : nullptr);
    try {
        copier.copy(source, destination);
        if (hasher)
            hasher->finish();
    } catch (...) {
        if (copier.createdTop()) {
            std::error_code ignored;
            fs::remove_all(destination, ignored);
        }
        throw;
    }
    return copier.outcome();
}

} // namespace ovl::platform
