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

} // namespace

LaunchNotes::LaunchNotes(fs::path folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
    std::error_code error;
    fs::create_directories(m_folder, error);
    fs::permissions(m_folder, fs::perms::owner_all, error);
    m_watcher.addPath(QString::fromStdString(m_folder.string()));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LaunchNotes::collect);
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
