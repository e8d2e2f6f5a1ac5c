#include "platform/ProcessWorkspace.h"

#include "platform/DetachedLaunch.h"
#include "platform/LaunchNotes.h"
#include "platform/OutputLog.h"
#include "platform/ProcessHandle.h"
#include "UniqueFd.h"
#include "WindowActivation.h"

#include <QSocketNotifier>

#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <system_error>

namespace ovl::platform {

struct ProcessWorkspace::Watched {
    SpaceProcess process;
    ProcessHandle handle;
    std::unique_ptr<QSocketNotifier> notifier;
};

namespace {

// How long a launch is looked for: its launcher runs the app's program within
// moments, unless the machine is very busy.
constexpr std::chrono::seconds kLaunchPatience{30};

} // namespace

ProcessWorkspace::ProcessWorkspace(QObject* parent, std::chrono::milliseconds pollInterval,
                                   std::optional<std::filesystem::path> launchNotes)
    : QObject(parent)
{
    qRegisterMetaType<SpaceProcess>();
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &ProcessWorkspace::refresh);
    if (launchNotes) {
        // Watched before the first look, so that no copy starts unseen in between.
        m_notes = std::make_unique<LaunchNotes>(*launchNotes);
        connect(m_notes.get(), &LaunchNotes::launching, this, &ProcessWorkspace::launching);
    }
    scan(false);
}

ProcessWorkspace::~ProcessWorkspace() = default;

std::vector<SpaceProcess> ProcessWorkspace::runningApplications() const
{
    std::vector<SpaceProcess> list;
    for (const auto& watched : m_watched)
        list.push_back(watched->process);
    return list;
}

void ProcessWorkspace::refresh()
{
    scan(true);
}

void ProcessWorkspace::scan(bool announce)
{
    m_lookAgain = false;
    // Decided before the look: a launch whose app runs by now is in what it finds.
    const auto settledBefore = std::chrono::steady_clock::now();
    std::vector<pid_t> settled;
    for (const Launching& launch : m_launching) {
        const bool gone = ::kill(launch.pid, 0) != 0 && errno == ESRCH;
        if (gone || settledBefore >= launch.givenUpAt ||
            !processEnvironmentValue(launch.pid, kSpaceIdVariable).value_or("").empty())
            settled.push_back(launch.pid);
    }
    auto found = scanSpaceProcesses();

    // Copies that ended are normally reported by their handle; one that is still
    // alive but no longer carries its id (it ran another program) ends here.
    std::vector<Watched*> gone;
    for (const auto& watched : m_watched) {
        bool present = std::any_of(found.begin(), found.end(), [&](const SpaceProcess& p) {
            return p.identity == watched->process.identity && p.spaceId == watched->process.spaceId;
        });
        // A live copy whose environment could not be read this time is not taken
        // for one that left its Space: the read fails while it replaces its program.
        const ProcessIdentity& identity = watched->process.identity;
        if (!present && !(isAlive(identity) && !processEnvironmentReadable(identity.pid)))
            gone.push_back(watched.get());
    }
    for (Watched* watched : gone)
        ended(watched);

    std::vector<SpaceProcess> launched;
    for (auto& process : found) {
        bool known = std::any_of(m_watched.begin(), m_watched.end(),
                                 [&](const auto& w) { return w->process.identity == process.identity; });
        if (known)
            continue;
        auto handle = ProcessHandle::open(process.identity);
        if (!handle)
            continue; // ended before we could watch it: it never ran as far as anyone can tell
        auto watched = std::make_unique<Watched>(Watched{process, std::move(*handle), nullptr});
        watched->notifier =
            std::make_unique<QSocketNotifier>(watched->handle.descriptor(), QSocketNotifier::Read);
        Watched* raw = watched.get();
        connect(watched->notifier.get(), &QSocketNotifier::activated, this, [this, raw] { ended(raw); });
        m_watched.push_back(std::move(watched));
        launched.push_back(process);
    }
    std::stable_sort(m_watched.begin(), m_watched.end(), [](const auto& a, const auto& b) {
        return std::tie(a->process.identity.startTime, a->process.identity.pid) <
               std::tie(b->process.identity.startTime, b->process.identity.pid);
    });
    std::erase_if(m_launching, [&](const Launching& launch) {
        return std::find(settled.begin(), settled.end(), launch.pid) != settled.end();
    });
    updatePolling();
    if (announce) {
        for (const auto& process : launched)
            emit applicationLaunched(process);
    }
}

void ProcessWorkspace::launching(pid_t pid)
{
    m_launching.push_back({pid, std::chrono::steady_clock::now() + kLaunchPatience});
    updatePolling();
}

void ProcessWorkspace::setFollowedCopies(CopyTest test)
{
    m_followed = std::move(test);
    updatePolling();
}

bool ProcessWorkspace::follows(const SpaceProcess& process) const
{
    return !m_followed || m_followed(process);
}

void ProcessWorkspace::updatePolling()
{
    const bool copyRuns =
        std::any_of(m_watched.begin(), m_watched.end(), [&](const auto& w) { return follows(w->process); });
    const bool needed = !m_notes || copyRuns || !m_launching.empty() || m_lookAgain;
    if (needed && !m_poll.isActive())
        m_poll.start();
    else if (!needed)
        m_poll.stop();
}

void ProcessWorkspace::ended(Watched* watched)
{
    auto it =
        std::find_if(m_watched.begin(), m_watched.end(), [&](const auto& w) { return w.get() == watched; });
    if (it == m_watched.end())
        return;
    std::unique_ptr<Watched> owned = std::move(*it);
    m_watched.erase(it);
    owned->notifier->setEnabled(false);
    // The notifier may be the sender of the call that got us here.
    owned->notifier.release()->deleteLater();
    m_lookAgain = m_lookAgain || follows(owned->process);
    updatePolling();
    emit applicationTerminated(owned->process);
}

// A program openApplication started, watched until it has ended and been collected,
// with the program that keeps its output log.
struct ProcessWorkspace::Opened {
    std::uint64_t id = 0;
    ProcessHandle child;
    std::optional<ProcessHandle> relay = std::nullopt;
    EndHandler onEnd = {};
    std::chrono::steady_clock::time_point started = {};
    std::unique_ptr<QSocketNotifier> childNotifier = nullptr;
    std::unique_ptr<QSocketNotifier> relayNotifier = nullptr;
    std::optional<ProcessExit> exit = std::nullopt;
    std::chrono::milliseconds ranFor{0};
    bool relayEnded = false;
    bool reported = false;
};

namespace {

// How long a log may still be written once its copy has ended: helpers of the copy
// may hold on to the pipe a moment longer.
constexpr std::chrono::seconds kLogDrainTime{2};

struct OutputStart {
    UniqueFd output; // the copy's standard output and error
    std::optional<pid_t> relay;
};

// The copy writes into a pipe that the log's own program reads; when that program
// cannot be started, into the log file itself. The relay says nothing of its own, and
// it lives as long as the copy: holding Ombrivel's output open that long would keep
// whoever reads it (a terminal's pipe, a test runner) waiting for the copy to end.
OutputStart startOutputLog(const std::filesystem::path& log)
{
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) == 0) {
        UniqueFd reading(ends[0]);
        UniqueFd writing(ends[1]);
        UniqueFd nowhere(::open("/dev/null", O_WRONLY | O_CLOEXEC));
        try {
            const pid_t relay =
                spawnInSession(OutputLog::relayProgram(), {log.string()}, reading.get(), nowhere.get());
            return {std::move(writing), relay};
        } catch (const std::system_error&) {
        }
    }
    return {UniqueFd(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600)),
            std::nullopt};
}

std::unique_ptr<QSocketNotifier> endNotifier(const ProcessHandle& handle)
{
    return std::make_unique<QSocketNotifier>(handle.descriptor(), QSocketNotifier::Read);
}

void retire(std::unique_ptr<QSocketNotifier> notifier)
{
    if (!notifier)
        return;
    notifier->setEnabled(false);
    // The notifier may be the sender of the call that got us here.
    notifier.release()->deleteLater();
}

} // namespace

ProcessIdentity ProcessWorkspace::openApplication(const std::filesystem::path& launcher,
                                                  const std::vector<std::string>& arguments,
                                                  const std::optional<std::filesystem::path>& outputLog,
                                                  EndHandler onEnd, const EnvironmentChanges& environment)
{
    OutputStart output = outputLog ? startOutputLog(*outputLog) : OutputStart{};
    pid_t pid = 0;
    try {
        pid = spawnInSession(launcher, arguments, -1, output.output.get(), environment);
    } catch (const std::system_error&) {
        // Its pipe closed, the log's program ends at once.
        output.output.reset();
        if (output.relay)
            ::waitpid(*output.relay, nullptr, 0);
        throw;
    }
    output.output.reset();

    const std::uint64_t id = ++m_lastOpenedID;
    auto opened = std::make_unique<Opened>(Opened{
        .id = id,
        .child = ProcessHandle::ofChild(pid),
        .relay = output.relay ? std::optional(ProcessHandle::ofChild(*output.relay)) : std::nullopt,
        .onEnd = std::move(onEnd),
        .started = std::chrono::steady_clock::now(),
    });
    opened->childNotifier = endNotifier(opened->child);
    connect(opened->childNotifier.get(), &QSocketNotifier::activated, this,
            [this, id] { openedChildEnded(id); });
    if (opened->relay) {
        opened->relayNotifier = endNotifier(*opened->relay);
        connect(opened->relayNotifier.get(), &QSocketNotifier::activated, this,
                [this, id] { openedRelayEnded(id); });
    } else {
        opened->relayEnded = true;
    }
    const ProcessIdentity launched = opened->child.identity();
    m_opened.push_back(std::move(opened));
    // The launcher sets the Space's id when it runs the app, shortly after; the
    // next poll finds it.
    launching(launched.pid);
    return launched;
}

ProcessWorkspace::Opened* ProcessWorkspace::opened(std::uint64_t id) const
{
    for (const auto& opened : m_opened)
        if (opened->id == id)
            return opened.get();
    return nullptr;
}

void ProcessWorkspace::openedChildEnded(std::uint64_t id)
{
    Opened* opened = this->opened(id);
    if (!opened || opened->exit)
        return;
    opened->exit = opened->child.collectExit();
    if (!opened->exit)
        return;
    opened->ranFor = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                           opened->started);
    retire(std::move(opened->childNotifier));
    if (opened->relayEnded)
        reportEnd(id);
    else
        QTimer::singleShot(kLogDrainTime, this, [this, id] { reportEnd(id); });
}

void ProcessWorkspace::openedRelayEnded(std::uint64_t id)
{
    Opened* opened = this->opened(id);
    if (!opened || opened->relayEnded || !opened->relay->collectExit())
        return;
    opened->relayEnded = true;
    retire(std::move(opened->relayNotifier));
    if (opened->exit)
        reportEnd(id);
}

void ProcessWorkspace::reportEnd(std::uint64_t id)
{
    Opened* opened = this->opened(id);
    if (!opened)
        return;
    if (!opened->reported) {
        opened->reported = true;
        if (opened->onEnd)
            opened->onEnd(*opened->exit, opened->ranFor);
    }
    // Kept until the log's program has been collected too.
    if (!opened->relayEnded)
        return;
    auto found =
        std::find_if(m_opened.begin(), m_opened.end(), [&](const auto& o) { return o.get() == opened; });
    if (found != m_opened.end())
        m_opened.erase(found);
}

bool ProcessWorkspace::activate(const SpaceProcess& application)
{
    return activateProcessWindow(application.identity);
}

bool ProcessWorkspace::terminate(const SpaceProcess& application)
{
    return terminateProcess(application.identity);
}

bool ProcessWorkspace::forceTerminate(const SpaceProcess& application)
{
    return forceTerminateProcess(application.identity);
}

} // namespace ovl::platform
