#pragma once

#include <QFileSystemWatcher>
#include <QObject>

#include <filesystem>
#include <sys/types.h>

namespace ovl::platform {

// The folder where a copy's launcher leaves a note as it starts the app: an empty
// file named by the launcher's process id, which the app's program keeps. The
// system sends no notice when a program starts, and looking at every process of
// the machine now and then costs more the busier the machine is; a note in a
// watched folder costs nothing until a copy starts. Each note is taken away once
// announced. Lives on the main thread.
class LaunchNotes : public QObject {
    Q_OBJECT

public:
    // Makes the folder (left to its owner alone) when missing and announces the
    // notes already in it. Should the folder go later, it is not made again: the
    // nearest folder above it is watched instead until a launcher makes it.
    explicit LaunchNotes(std::filesystem::path folder, QObject* parent = nullptr);

    // Leaves the note of `pid`, as a launcher does; false when the folder is missing.
    static bool leave(const std::filesystem::path& folder, pid_t pid);

signals:
    void launching(pid_t pid);

private:
    void follow();
    void collect();

    std::filesystem::path m_folder;
    QFileSystemWatcher m_watcher;
};

} // namespace ovl::platform
