#include "state/AppState.h"

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/ProcessTable.h"
#include "platform/SpaceProcesses.h"
#include "services/LockMessage.h"
#include "services/RunningMonitor.h"

#include <QPointer>
#include <QTimer>

namespace ovl {

namespace {

std::string lockFileAlertTitle(const Space& space)
{
    return "Couldn\u2019t update the lock of " + space.displayName();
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
    // Any program of the user's may speak on the session bus; only the copy itself
    // may say whether it is covered, or a forged "locked" would hide an open copy.
    const auto spaceID = platform::processEnvironmentValue(*sender, platform::spaceIdVariable);
    const auto senderSpace = spaceID ? Uuid::parse(*spaceID) : std::nullopt;
    if (!senderSpace || *senderSpace != report->spaceID)
        return;
    if (spaceWithID(report->spaceID)) {
        platform::SpaceProcess process;
        process.spaceId = *spaceID;
        process.spaceRoot =
            platform::processEnvironmentValue(*sender, platform::spaceRootVariable).value_or("");
        if (!isOwnCopy(process))
            return;
    }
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
        if (self->m_running->isRunning(id) && self->m_unprotectedCopies.insert(id).second)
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

} // namespace ovl
