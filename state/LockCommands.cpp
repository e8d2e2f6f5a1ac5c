#include "state/LockCommands.h"

#include "state/AppState.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/LockFile.h"
#include "platform/ProcessTable.h"
#include "services/LockMessage.h"
#include "services/RunningMonitor.h"
#include "state/BuildCommands.h"
#include "state/RegistryPreload.h"

#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>

namespace ovl {

namespace {

std::string lockFileAlertTitle(const Space& space)
{
    return "Couldn\u2019t update the lock of " + space.displayName();
}

// Whole components of the resolved paths, so that "Sample.app2" is not inside "Sample.app".
bool liesWithin(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    std::error_code error;
    const auto resolvedFolder = std::filesystem::weakly_canonical(folder, error);
    if (error)
        return false;
    const auto resolvedPath = std::filesystem::weakly_canonical(path, error);
    if (error)
        return false;
    auto inside = resolvedPath.begin();
    for (const auto& part : resolvedFolder) {
        if (part.empty())
            continue;
        if (inside == resolvedPath.end() || *inside != part)
            return false;
        ++inside;
    }
    return inside != resolvedPath.end();
}

} // namespace

LockCommands::LockCommands(AppState& state) : m_state(state) {}

void LockCommands::setLockedSpaces(std::set<Uuid> locked)
{
    if (m_lockedSpaces == locked)
        return;
    m_lockedSpaces = std::move(locked);
    emit m_state.lockedSpacesChanged();
}

std::vector<Space> LockCommands::lockableRunningSpaces() const
{
    std::vector<Space> lockable;
    const RunningMonitor::RunningMap& running = m_state.running().running();
    for (const Space& space : m_state.spaces()) {
        if (space.lock && space.lock->enabled && running.count(space.copyBundleID()) != 0 &&
            m_lockedSpaces.count(space.id) == 0 && m_unprotectedCopies.count(space.id) == 0)
            lockable.push_back(space);
    }
    return lockable;
}

bool LockCommands::writeLockFile(const Space& space, std::string* error)
{
    try {
        SpaceBuilder::writeLockFile(space);
        m_staleLockFiles.erase(space.id);
        return true;
    } catch (const std::exception& failure) {
        // A copy keeps reading the old file meanwhile, so the lock it enforces is not
        // the one the user sees: the next save, opening or build tries again.
        m_staleLockFiles.insert(space.id);
        if (error)
            *error = failure.what();
        return false;
    }
}

void LockCommands::rewriteStaleLockFiles()
{
    const std::set<Uuid> stale = m_staleLockFiles;
    for (const Uuid& id : stale) {
        if (const auto space = m_state.spaceWithID(id))
            writeLockFile(*space);
        else
            m_staleLockFiles.erase(id);
    }
}

void LockCommands::rewriteLockFiles()
{
    // Only the files that differ: writing each anew (and waiting for the disk) made
    // start-up with many locked Spaces wait before its window. Those the registry's
    // read at start found in place for the same folder and lock are not read again.
    const std::map<Uuid, RegistryPreload::LockInPlace> inPlace = RegistryPreload::takeLocksInPlace();
    for (const Space& space : m_state.spaces()) {
        if (!space.lock)
            continue;
        const std::filesystem::path folder = spaceFolderURL(space);
        const auto found = inPlace.find(space.id);
        const bool foundInPlace =
            found != inPlace.end() && found->second.folder == folder && found->second.lock == *space.lock;
        if (!foundInPlace && !lockFileHolds(folder, *space.lock))
            writeLockFile(space);
    }
}

void LockCommands::setLock(const Uuid& id, std::optional<SpaceLock> lock)
{
    auto space = m_state.spaceWithID(id);
    if (!space)
        return;
    space->lock = std::move(lock);
    m_state.replaceSpace(*space);
    m_state.save();
    std::string error;
    if (!writeLockFile(*space, &error))
        m_state.showAlert(lockFileAlertTitle(*space), error);
}

void LockCommands::applyLockState(const Uuid& id, bool locked)
{
    const bool changed = locked ? m_lockedSpaces.insert(id).second : m_lockedSpaces.erase(id) != 0;
    if (changed)
        emit m_state.lockedSpacesChanged();
}

void LockCommands::observeLockState()
{
    // In place before the query goes out, so every answer is heard.
    observeLockStates(&m_state, [this](const QString& state, std::optional<pid_t> sender) {
        handleLockStateReport(state, sender);
    });
    postLockQuery();
}

void LockCommands::handleLockStateReport(const QString& state, std::optional<pid_t> sender)
{
    const auto report = SpaceLock::parseLockState(state.toStdString());
    if (!report || !sender)
        return;
    // Any program of the user's may speak on the session bus, with any environment it
    // likes; only the copy itself may say whether it is covered, or a forged "locked"
    // would hide an open copy.
    const auto space = m_state.spaceWithID(report->spaceID);
    if (!space || !isCopyProcess(*space, *sender))
        return;
    libraryAnswered(report->spaceID);
    applyLockState(report->spaceID, report->locked);
}

void LockCommands::expectLibraryAnswer(const Uuid& id)
{
    if (m_librariesHeard.count(id) || m_libraryWaits.count(id))
        return;
    const unsigned wait = ++m_libraryWaitCount;
    m_libraryWaits[id] = wait;
    // Asked once more halfway, in case its first word went out before anyone listened.
    // The state owns these commands, so they live as long as the timers' context.
    QTimer::singleShot(m_libraryAnswerTime / 2, &m_state, [] { postLockQuery(); });
    QTimer::singleShot(m_libraryAnswerTime, &m_state, [this, id, wait] {
        const auto waiting = m_libraryWaits.find(id);
        if (waiting == m_libraryWaits.end() || waiting->second != wait)
            return;
        m_libraryWaits.erase(waiting);
        if (m_state.running().isRunning(id) && couldHearLibraryOf(id) &&
            m_unprotectedCopies.insert(id).second)
            emit m_state.copyProblemsChanged();
    });
}

void LockCommands::libraryAnswered(const Uuid& id)
{
    m_librariesHeard.insert(id);
    m_libraryWaits.erase(id);
    if (m_unprotectedCopies.erase(id) != 0)
        emit m_state.copyProblemsChanged();
}

void LockCommands::forgetLibrary(const Uuid& id)
{
    m_librariesHeard.erase(id);
    m_libraryWaits.erase(id);
    if (m_unprotectedCopies.erase(id) != 0)
        emit m_state.copyProblemsChanged();
}

bool LockCommands::couldHearLibraryOf(const Uuid& id) const
{
    // Only a copy whose reports would count can be judged by its silence. One started
    // elsewhere, whose program lies outside its bundle, is not heard even when its
    // library works, so its silence says nothing.
    if (m_state.m_launchedCopies.count(id))
        return true;
    const auto space = m_state.spaceWithID(id);
    if (!space)
        return false;
    for (const auto& app : m_state.running().runningApps(id))
        if (isCopyProcess(*space, app.identity.pid))
            return true;
    return false;
}

bool LockCommands::isCopyProcess(const Space& space, pid_t pid) const
{
    if (space.build && BuildCommands::isInApplicationsFolder(space.build->bundlePath)) {
        const auto program = platform::processExecutable(pid);
        if (program && liesWithin(*program, space.build->bundlePath))
            return true;
    }
    // The app's program is often installed elsewhere: the launcher execs it, or a
    // wrapper of the app starts it. Either way it is of the launcher's family.
    const auto launched = m_state.m_launchedCopies.find(space.id);
    if (launched == m_state.m_launchedCopies.end())
        return false;
    const auto table = platform::ProcessTable::current();
    for (const platform::ProcessIdentity& launcher : launched->second) {
        const auto family = table.family(launcher);
        if (std::find(family.begin(), family.end(), pid) != family.end())
            return true;
    }
    return false;
}
} // namespace ovl
