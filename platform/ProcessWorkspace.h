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
#include <sys/types.h>
#include <vector>

class QSocketNotifier;

namespace ovl::platform {

class LaunchNotes;
class ProcessHandle;

// The running copies of Spaces as the rest of Ombrivel sees them, with launch and
// termination notices. The system sends no notice when a copy starts: the process
// list is looked at every second (and at once on request); an end is reported by
// the process's own handle the moment it happens.
//
// Given a folder of launch notes (see LaunchNotes), the process list is looked at
// only while a copy runs or is starting, so that an idle Ombrivel costs nothing
// however many processes the machine runs: a launcher's note, or a launcher that
// openApplication started, begins the looking.
//
// Copies already running when the workspace is made are listed from the start
// without a launch notice. Lives on the main thread.
class ProcessWorkspace : public QObject {
    Q_OBJECT

public:
    explicit ProcessWorkspace(QObject* parent = nullptr,
                              std::chrono::milliseconds pollInterval = std::chrono::seconds(1),
                              std::optional<std::filesystem::path> launchNotes = std::nullopt);
    ~ProcessWorkspace() override;

    // The running copies, oldest first.
    std::vector<SpaceProcess> runningApplications() const;

    // Looks at the process list now: announces copies that started and copies that
    // no longer carry their Space's id.
    void refresh();

    // Whether the process list is looked at now and then at this moment.
    bool isPolling() const { return m_poll.isActive(); }

    // Which running copies keep the process list looked at (with launch notes): by
    // default every one. Copies of another installation come and go without asking
    // Ombrivel; their ends are still reported.
    using CopyTest = std::function<bool(const SpaceProcess&)>;
    void setFollowedCopies(CopyTest test);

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
    struct Launching {
        pid_t pid;
        std::chrono::steady_clock::time_point givenUpAt;
    };

    void launching(pid_t pid);
    bool follows(const SpaceProcess& process) const;
    void updatePolling();

    void scan(bool announce);
    void ended(Watched* watched);

    Opened* opened(std::uint64_t id) const;
    void openedChildEnded(std::uint64_t id);
    void openedRelayEnded(std::uint64_t id);
    void reportEnd(std::uint64_t id);

    std::vector<std::unique_ptr<Watched>> m_watched;
    std::vector<std::unique_ptr<Opened>> m_opened;
    std::uint64_t m_lastOpenedID = 0;
    std::vector<Launching> m_launching;
    // Once more after a copy ended: helpers that outlive it stand as copies of their own.
    bool m_lookAgain = false;
    std::unique_ptr<LaunchNotes> m_notes;
    CopyTest m_followed;
    QTimer m_poll;
};

} // namespace ovl::platform

Q_DECLARE_METATYPE(ovl::platform::SpaceProcess)
