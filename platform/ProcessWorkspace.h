#pragma once

#include "DetachedLaunch.h"
#include "ProcessHandle.h"
#include "SpaceProcesses.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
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

    // How a program that openApplication started ended, and how long it ran.
    using EndHandler = std::function<void(const ProcessExit& exit, std::chrono::milliseconds ranFor)>;

    // Starts a copy's launcher in a session of its own (see spawnInSession) and looks
    // for the copy at the next poll. With `outputLog`, the copy's standard output and
    // error are kept there (see OutputLog), else they go where Ombrivel's go. The
    // launcher stays Ombrivel's child, so `onEnd` learns how it ended, once the log
    // holds all it wrote. Throws std::system_error when it cannot be started. Gives
    // back the launcher's process, which the app's program replaces or descends from.
    // `environment` is set for the launcher on top of Ombrivel's own.
    ProcessIdentity openApplication(const std::filesystem::path& launcher,
                                    const std::vector<std::string>& arguments = {},
                                    const std::optional<std::filesystem::path>& outputLog = std::nullopt,
                                    EndHandler onEnd = {}, const EnvironmentChanges& environment = {});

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
    struct Opened;

    void scan(bool announce);
    void ended(Watched* watched);

    Opened* opened(std::uint64_t id) const;
    void openedChildEnded(std::uint64_t id);
    void openedRelayEnded(std::uint64_t id);
    void reportEnd(std::uint64_t id);

    std::vector<std::unique_ptr<Watched>> m_watched;
    std::vector<std::unique_ptr<Opened>> m_opened;
    std::uint64_t m_lastOpenedID = 0;
    QTimer m_poll;
};

} // namespace ovl::platform

Q_DECLARE_METATYPE(ovl::platform::SpaceProcess)
