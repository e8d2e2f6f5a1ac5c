#pragma once

#include "SpaceProcesses.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace ovl::platform {

class ProcessHandle;

// The running copies of Spaces as the rest of Ombrivel sees them, with launch and
// termination notices. The system sends no notice when a copy starts, so the
// process list is looked at every second (and at once on request); an end is
// reported by the process's own handle the moment it happens.
//
// Copies already running when the workspace is made are listed from the start
// without a launch notice. Lives on the main thread.
class ProcessWorkspace : public QObject {
    Q_OBJECT

public:
    explicit ProcessWorkspace(QObject* parent = nullptr,
                              std::chrono::milliseconds pollInterval = std::chrono::seconds(1));
    ~ProcessWorkspace() override;

    // The running copies, oldest first.
    std::vector<SpaceProcess> runningApplications() const;

    // Looks at the process list now: announces copies that started and copies that
    // no longer carry their Space's id.
    void refresh();

    // Starts a copy's launcher detached (see launchDetached) and looks for it at
    // the next poll. Throws std::system_error when it cannot be started.
    void openApplication(const std::filesystem::path& launcher,
                         const std::vector<std::string>& arguments = {});

    // Brings a copy's window to the front (and out of hiding); false when the copy
    // has no window on this display or there is no window system.
    static bool activate(const SpaceProcess& application);
    // SIGTERM and SIGKILL; false when the process has already ended.
    static bool terminate(const SpaceProcess& application);
    static bool forceTerminate(const SpaceProcess& application);

signals:
    void applicationLaunched(const ovl::platform::SpaceProcess& application);
    void applicationTerminated(const ovl::platform::SpaceProcess& application);

private:
    struct Watched;

    void scan(bool announce);
    void ended(Watched* watched);

    std::vector<std::unique_ptr<Watched>> m_watched;
    QTimer m_poll;
};

} // namespace ovl::platform

Q_DECLARE_METATYPE(ovl::platform::SpaceProcess)
