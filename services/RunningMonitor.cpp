#include "services/RunningMonitor.h"

#include "model/Space.h"
#include "platform/ByteCountFormatter.h"
#include "platform/MemoryFootprint.h"
#include "platform/ProcessWorkspace.h"

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace ovl {
namespace {

// What tells two process lists apart: the process ids of each copy, sorted, so that
// the same processes listed in another order compare equal.
std::map<std::string, std::vector<pid_t>> processIDs(const RunningMonitor::RunningMap& running)
{
    std::map<std::string, std::vector<pid_t>> ids;
    for (const auto& [bundleID, applications] : running) {
        auto& pids = ids[bundleID];
        for (const auto& application : applications)
            pids.push_back(application.identity.pid);
        std::sort(pids.begin(), pids.end());
    }
    return ids;
}

// The figures as the user sees them: two samples that read the same are the same.
std::map<std::string, std::string> shownFigures(const RunningMonitor::MemoryMap& memory)
{
    std::map<std::string, std::string> texts;
    for (const auto& [bundleID, bytes] : memory)
        texts.emplace(bundleID, platform::ByteCountFormatter::memoryString(bytes));
    return texts;
}

// The bundle identifier of the copy a process belongs to, from the Space id its
// launcher exported; nothing when the id is not a UUID.
std::optional<std::string> copyBundleIDOfProcess(const platform::SpaceProcess& process)
{
    auto id = Uuid::parse(process.spaceId);
    if (!id)
        return std::nullopt;
    return Space::copyBundleIDOf(*id);
}

} // namespace

RunningMonitor::RunningMonitor(platform::ProcessWorkspace& workspace, QObject* parent)
    : RunningMonitor(workspace, Timing{}, parent)
{
}

RunningMonitor::RunningMonitor(platform::ProcessWorkspace& workspace, Timing timing, QObject* parent)
    : QObject(parent), m_workspace(workspace), m_timing(timing)
{
    connect(&m_workspace, &platform::ProcessWorkspace::applicationLaunched, this, &RunningMonitor::didLaunch);
    connect(&m_workspace, &platform::ProcessWorkspace::applicationTerminated, this,
            &RunningMonitor::didTerminate);
    refresh();
}

RunningMonitor::~RunningMonitor() = default;

bool RunningMonitor::isRunning(const Uuid& spaceID) const
{
    return m_running.contains(Space::copyBundleIDOf(spaceID));
}

bool RunningMonitor::isRunningOrLaunching(const Uuid& spaceID) const
{
    return isRunning(spaceID) || m_launching.contains(Space::copyBundleIDOf(spaceID));
}

std::vector<RunningMonitor::RunningApplication> RunningMonitor::runningApps(const Uuid& spaceID) const
{
    auto it = m_running.find(Space::copyBundleIDOf(spaceID));
    return it == m_running.end() ? std::vector<RunningApplication>{} : it->second;
}

std::optional<std::uint64_t> RunningMonitor::footprint(const Uuid& spaceID) const
{
    auto it = m_memory.find(Space::copyBundleIDOf(spaceID));
    if (it == m_memory.end())
        return std::nullopt;
    return it->second;
}

void RunningMonitor::refresh()
{
    RunningMap fresh;
    for (const auto& application : m_workspace.runningApplications()) {
        // The workspace may still list a copy whose end it has not yet been told of.
        if (!platform::isAlive(application.identity))
            continue;
        if (auto bundleID = copyBundleID(application))
            fresh[*bundleID].push_back(application);
    }
    if (processIDs(fresh) == processIDs(m_running))
        return;
    m_running = std::move(fresh);
    emit runningChanged();
}

void RunningMonitor::setCopyTest(CopyTest test)
{
    m_copyTest = std::move(test);
    refresh();
}

std::optional<std::string> RunningMonitor::copyBundleID(const RunningApplication& application) const
{
    if (m_copyTest && !m_copyTest(application))
        return std::nullopt;
    return copyBundleIDOfProcess(application);
}

void RunningMonitor::didLaunch(const RunningApplication& application)
{
    auto bundleID = copyBundleID(application);
    if (!bundleID)
        return;
    unmark(m_launching, &RunningMonitor::launchingChanged, *bundleID);
    refresh();
    if (m_onLaunch)
        m_onLaunch(*bundleID);
}

void RunningMonitor::didTerminate(const RunningApplication& application)
{
    auto bundleID = copyBundleID(application);
    if (!bundleID)
        return;
    refresh();
    // Another instance of the copy still runs: its marks and figure stay until the
    // last one ends.
    if (m_running.contains(*bundleID))
        return;
    unmark(m_stopping, &RunningMonitor::stoppingChanged, *bundleID);
    m_memory.erase(*bundleID);
    emit memoryChanged();
    if (m_onTerminate)
        m_onTerminate(*bundleID);
}

void RunningMonitor::markLaunching(const Uuid& spaceID)
{
    mark(m_launching, &RunningMonitor::launchingChanged, spaceID, m_timing.launchMark);
}

void RunningMonitor::markStopping(const Uuid& spaceID)
{
    mark(m_stopping, &RunningMonitor::stoppingChanged, spaceID, m_timing.stopMark);
}

void RunningMonitor::endLaunching(const Uuid& spaceID)
{
    const std::string bundleID = Space::copyBundleIDOf(spaceID);
    if (m_launching.contains(bundleID))
        unmark(m_launching, &RunningMonitor::launchingChanged, bundleID);
}

void RunningMonitor::mark(std::set<std::string>& marks, void (RunningMonitor::*changed)(),
                          const Uuid& spaceID, std::chrono::milliseconds duration)
{
    const std::string bundleID = Space::copyBundleIDOf(spaceID);
    marks.insert(bundleID);
    emit(this->*changed)();
    // Each mark ends on its own; a later mark of the same copy neither extends nor
    // cancels an earlier one. The monitor as context drops the end with the monitor.
    QTimer::singleShot(duration, this,
                       [this, &marks, changed, bundleID] { unmark(marks, changed, bundleID); });
}

void RunningMonitor::unmark(std::set<std::string>& marks, void (RunningMonitor::*changed)(),
                            const std::string& bundleID)
{
    marks.erase(bundleID);
    emit(this->*changed)();
}

void RunningMonitor::setMemoryWatching(bool on, BundlePaths bundlePaths)
{
    m_bundlePaths = std::move(bundlePaths);
    if (!on) {
        m_memoryTimer.reset();
        return;
    }
    if (m_memoryTimer)
        return;
    sampleMemory();
    m_memoryTimer = std::make_unique<QTimer>();
    m_memoryTimer->setInterval(m_timing.memoryInterval);
    connect(m_memoryTimer.get(), &QTimer::timeout, this, &RunningMonitor::sampleMemory);
    m_memoryTimer->start();
}

void RunningMonitor::sampleMemory()
{
    BundlePaths kept;
    for (const auto& [bundleID, path] : m_bundlePaths)
        if (m_running.contains(bundleID))
            kept.emplace(bundleID, path);
    const std::uint64_t number = ++m_samplesBegun;
    if (kept.empty()) {
        applySample(number, {});
        return;
    }
    // Samples do not wait for each other; each result is applied when it arrives,
    // unless a newer one came first, and not at all once the monitor is gone.
    QtConcurrent::run(m_measure, std::move(kept)).then(this, [this, number](const MemoryMap& sample) {
        applySample(number, sample);
    });
}

void RunningMonitor::applySample(std::uint64_t number, const MemoryMap& sample)
{
    if (number <= m_appliedSample)
        return;
    m_appliedSample = number;
    // A copy that ended while it was measured has no figure any more.
    MemoryMap running;
    for (const auto& [bundleID, bytes] : sample)
        if (m_running.contains(bundleID))
            running.emplace(bundleID, bytes);
    if (shownFigures(running) == shownFigures(m_memory))
        return;
    m_memory = std::move(running);
    emit memoryChanged();
}

RunningMonitor::MemoryMap RunningMonitor::measureFootprints(const BundlePaths& bundlePaths)
{
    // A copy's processes are its launcher's process and everything below it, which
    // may run programs from outside the bundle (an installed app's own binary); the
    // Space id each inherits names the copy.
    MemoryMap result;
    const auto table = platform::ProcessTable::current();
    for (const auto& copy : platform::scanSpaceProcesses(table)) {
        auto bundleID = copyBundleIDOfProcess(copy);
        if (!bundleID || !bundlePaths.contains(*bundleID))
            continue;
        if (auto bytes = platform::processFamilyFootprint(table, copy.identity))
            result[*bundleID] += *bytes;
    }
    return result;
}

} // namespace ovl
