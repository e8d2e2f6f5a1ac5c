#include "platform/LaunchNotes.h"

#include <charconv>
#include <fcntl.h>
#include <optional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

// A note's name is a process id and nothing else.
std::optional<pid_t> noteProcess(const std::string& name)
{
    pid_t pid = 0;
    const char* end = name.data() + name.size();
    const auto [stop, error] = std::from_chars(name.data(), end, pid);
    if (error != std::errc() || stop != end || pid <= 0 || name.front() == '0')
        return std::nullopt;
    return pid;
}

// `folder` when it is there, else the nearest folder above it that is.
fs::path nearestFolder(fs::path folder)
{
    std::error_code error;
    while (!fs::is_directory(folder, error) && folder.has_relative_path())
        folder = folder.parent_path();
    return folder;
}

} // namespace

LaunchNotes::LaunchNotes(fs::path folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
    std::error_code error;
    fs::create_directories(m_folder, error);
    fs::permissions(m_folder, fs::perms::owner_all, error);
    follow();
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        follow();
        collect();
    });
    // Announced once whoever listens is connected: notes left while nobody watched.
    QMetaObject::invokeMethod(this, &LaunchNotes::collect, Qt::QueuedConnection);
}

bool LaunchNotes::leave(const fs::path& folder, pid_t pid)
{
    const fs::path note = folder / std::to_string(pid);
    const int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void LaunchNotes::follow()
{
    // Remove Everything takes the folder, and its watch with it, while Ombrivel runs on.
    // Making it again would bring back what was removed; the first launcher started
    // afterwards makes it, and a watch on the folder above sees that.
    for (;;) {
        const fs::path nearest = nearestFolder(m_folder);
        const QStringList watched{QString::fromStdString(nearest.string())};
        if (m_watcher.directories() != watched) {
            if (!m_watcher.directories().isEmpty())
                m_watcher.removePaths(m_watcher.directories());
            m_watcher.addPaths(watched);
        }
        // A folder made between looking and watching is found by looking once more.
        if (nearestFolder(m_folder) == nearest)
            return;
    }
}

void LaunchNotes::collect()
{
    std::vector<pid_t> launched;
    std::error_code error;
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error)) {
        const auto pid = noteProcess(it->path().filename().string());
        if (!pid)
            continue;
        std::error_code ignored;
        // Only a note taken away by us is announced: each launch once.
        if (fs::remove(it->path(), ignored))
            launched.push_back(*pid);
    }
    for (pid_t pid : launched)
        emit launching(pid);
}

} // namespace ovl::platform
