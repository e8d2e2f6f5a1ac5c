#include "state/AppState.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/LockFile.h"
#include "platform/ProcessTable.h"
#include "services/LockMessage.h"
#include "services/RunningMonitor.h"
#include "state/BuildCommands.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <filesystem>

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

bool AppState::writeLockFile(const Space& space, std::string* error)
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

void AppState::rewriteStaleLockFiles()
{
    const std::set<Uuid> stale = m_staleLockFiles;
    for (const Uuid& id : stale) {
        if (const auto space = spaceWithID(id))
            writeLockFile(*space);
        else
            m_staleLockFiles.erase(id);
    }
}

void AppState::rewriteLockFiles()
{
    // Only the files that differ: writing each anew (and waiting for the disk) made
    // start-up with many locked Spaces wait before its window.
    for (const Space& space : m_spaces)
        if (space.lock && !lockFileHolds(spaceFolderURL(space), *space.lock))
            writeLockFile(space);
}

void AppState::setLock(const Uuid& id, std::optional<SpaceLock> lock)
{
    auto space = spaceWithID(id);
    if (!space)
        return;
    space->lock = std::move(lock);
    replaceSpace(*space);
    save();
    std::string error;
    if (!writeLockFile(*space, &error))
        showAlert(lockFileAlertTitle(*space), error);
}

void AppState::applyLockState(const Uuid& id, bool locked)
{
    const bool changed = locked ? m_lockedSpaces.insert(id).second : m_lockedSpaces.erase(id) != 0;
    if (changed)
        emit lockedSpacesChanged();
}

void AppState::observeLockState()
{
    // In place before the query goes out, so every answer is heard.
    observeLockStates(this, [this](const QString& state, std::optional<pid_t> sender) {
        handleLockStateReport(state, sender);
    });
    postLockQuery();
}

void AppState::handleLockStateReport(const QString& state, std::optional<pid_t> sender)
{
    const auto report = SpaceLock::parseLockState(state.toStdString());
    if (!report || !sender)
        return;
    // Any program of the user's may speak on the session bus, with any environment it
    // likes; only the copy itself may say whether it is covered, or a forged "locked"
    // would hide an open copy.
    const auto space = spaceWithID(report->spaceID);
    if (!space || !isCopyProcess(*space, *sender))
        return;
    libraryAnswered(report->spaceID);
    applyLockState(report->spaceID, report->locked);
}

void AppState::expectLibraryAnswer(const Uuid& id)
{
    if (m_librariesHeard.count(id) || m_libraryWaits.count(id))
        return;
    const unsigned wait = ++m_libraryWaitCount;
    m_libraryWaits[id] = wait;
    QPointer<AppState> self(this);
    // Asked once more halfway, in case its first word went out before anyone listened.
    QTimer::singleShot(m_libraryAnswerTime / 2, this, [] { postLockQuery(); });
    QTimer::singleShot(m_libraryAnswerTime, this, [self, id, wait] {
        if (!self)
            return;
        const auto waiting = self->m_libraryWaits.find(id);
        if (waiting == self->m_libraryWaits.end() || waiting->second != wait)
            return;
        self->m_libraryWaits.erase(waiting);
        if (self->m_running->isRunning(id) && self->couldHearLibraryOf(id) &&
            self->m_unprotectedCopies.insert(id).second)
            emit self->copyProblemsChanged();
    });
}

void AppState::libraryAnswered(const Uuid& id)
{
    m_librariesHeard.insert(id);
    m_libraryWaits.erase(id);
    if (m_unprotectedCopies.erase(id) != 0)
        emit copyProblemsChanged();
}

void AppState::forgetLibrary(const Uuid& id)
{
    m_librariesHeard.erase(id);
    m_libraryWaits.erase(id);
    if (m_unprotectedCopies.erase(id) != 0)
        emit copyProblemsChanged();
}

bool AppState::couldHearLibraryOf(const Uuid& id) const
{
    // Only a copy whose reports would count can be judged by its silence. One started
    // elsewhere, whose program lies outside its bundle, is not heard even when its
    // library works, so its silence says nothing.
    if (m_launchedCopies.count(id))
        return true;
    const auto space = spaceWithID(id);
    if (!space)
        return false;
    for (const auto& app : m_running->runningApps(id))
        if (isCopyProcess(*space, app.identity.pid))
            return true;
    return false;
}

bool AppState::isCopyProcess(const Space& space, pid_t pid) const
{
    if (space.build && BuildCommands::isInApplicationsFolder(space.build->bundlePath)) {
        const auto program = platform::processExecutable(pid);
        if (program && liesWithin(*program, space.build->bundlePath))
            return true;
    }
    // The app's program is often installed elsewhere: the launcher execs it, or a
    // wrapper of the app starts it. Either way it is of the launcher's family.
    const auto launched = m_launchedCopies.find(space.id);
    if (launched == m_launchedCopies.end())
        return false;
    const auto table = platform::ProcessTable::current();
    for (const platform::ProcessIdentity& launcher : launched->second) {
        const auto family = table.family(launcher);
        if (std::find(family.begin(), family.end(), pid) != family.end())
            return true;
    }
    return false;
}

void AppState::forgetEndedLaunches(const Uuid& id)
{
    auto launched = m_launchedCopies.find(id);
    if (launched == m_launchedCopies.end())
        return;
    std::erase_if(launched->second, [](const auto& launcher) { return !platform::isAlive(launcher); });
    if (launched->second.empty())
        m_launchedCopies.erase(launched);
}

} // namespace ovl
