#include "platform/ProcessWorkspace.h"

#include "platform/DetachedLaunch.h"
#include "platform/ProcessHandle.h"
#include "WindowActivation.h"

#include <QSocketNotifier>

#include <algorithm>

namespace ovl::platform {

struct ProcessWorkspace::Watched {
    SpaceProcess process;
    ProcessHandle handle;
    std::unique_ptr<QSocketNotifier> notifier;
};

ProcessWorkspace::ProcessWorkspace(QObject* parent, std::chrono::milliseconds pollInterval) : QObject(parent)
{
    qRegisterMetaType<SpaceProcess>();
    scan(false);
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &ProcessWorkspace::refresh);
    m_poll.start();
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
    if (announce) {
        for (const auto& process : launched)
            emit applicationLaunched(process);
    }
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
    emit applicationTerminated(owned->process);
}

void ProcessWorkspace::openApplication(const std::filesystem::path& launcher,
                                       const std::vector<std::string>& arguments)
{
    launchDetached(launcher, arguments);
    // The launcher sets the Space's id when it runs the app, shortly after; the
    // next poll finds it.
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
