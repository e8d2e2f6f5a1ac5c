#pragma once

#include "model/lock/SpaceLock.h"
#include "model/lock/Uuid.h"

#include <QString>

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ovl {

class AppState;
struct Space;

// The Spaces' locks: storing a lock and handing it to the copy through its lock file,
// what the copies report of their covers, and which running copies have no runtime
// library to cover them. The state owns them and announces their changes
// (lockedSpacesChanged, copyProblemsChanged); a report counts only when it comes from
// the copy itself.
class LockCommands {
public:
    explicit LockCommands(AppState& state);

    const std::set<Uuid>& lockedSpaces() const { return m_lockedSpaces; }
    void setLockedSpaces(std::set<Uuid> locked);
    // A copy reported itself locked or unlocked; an id is recorded whether or not a
    // Space has it. Announces only a change.
    void applyLockState(const Uuid& id, bool locked);
    // Listens to the copies' lock-state reports (once; the state makes the call), then
    // asks the copies already running for theirs.
    void observeLockState();
    // One report as heard on the bus: counted only when it is well formed and its
    // sender is the copy of the Space it names (see isCopyProcess).
    void handleLockStateReport(const QString& state, std::optional<pid_t> sender);
    // What locking every copy would cover now: in stored order, the Spaces whose lock
    // is on (any method), whose copy runs with its runtime library at work and that
    // have not reported themselves locked.
    std::vector<Space> lockableRunningSpaces() const;
    // Running copies whose runtime library never said on the bus that it acts in them,
    // as it starts or when asked: their windows cannot be labelled or locked, so they
    // are never shown as lockable.
    const std::set<Uuid>& unprotectedCopies() const { return m_unprotectedCopies; }
    // How long a running copy's library has to speak (tests shorten it).
    void setLibraryAnswerTime(std::chrono::milliseconds time) { m_libraryAnswerTime = time; }

    // Stores the Space's lock (none removes it), saves, and hands it to the copy
    // through its lock file; asks for no unlock. An unknown id does nothing. A lock
    // file that cannot be written raises an alert naming the Space and is written
    // again at the next save, opening or build of the Space.
    void setLock(const Uuid& id, std::optional<SpaceLock> lock);
    // Whether the Space's lock file still waits to be written after a failure.
    bool hasStaleLockFile(const Uuid& id) const { return m_staleLockFiles.count(id) != 0; }

    // --- What opening, building and saving a Space call ---
    // Writes the Space's lock file; false (and the Space marked stale) on failure,
    // with the error's text in `error`.
    bool writeLockFile(const Space& space, std::string* error = nullptr);
    void rewriteStaleLockFiles();
    // At start: the file of every Space with a lock, from the registry.
    void rewriteLockFiles();
    // A copy runs: its library has a while to say it acts there.
    void expectLibraryAnswer(const Uuid& id);
    // The copy ended: what it said is forgotten.
    void forgetLibrary(const Uuid& id);

private:
    void libraryAnswered(const Uuid& id);
    // Whether a report from the Space's running copy would be heard, so that its
    // silence means its library is not there.
    bool couldHearLibraryOf(const Uuid& id) const;
    // Whether the process is the copy of the Space, judged from what no process
    // chooses for itself: it runs a program of the Space's installed copy, or it is
    // (or descends from) a launcher Ombrivel started for the Space.
    bool isCopyProcess(const Space& space, pid_t pid) const;

    AppState& m_state;
    std::set<Uuid> m_lockedSpaces;
    // Running copies whose library has spoken, and those waited for, with the number of
    // the wait so that a wait of an earlier run does not judge a later one.
    std::set<Uuid> m_librariesHeard;
    std::map<Uuid, unsigned> m_libraryWaits;
    unsigned m_libraryWaitCount = 0;
    std::set<Uuid> m_unprotectedCopies;
    std::chrono::milliseconds m_libraryAnswerTime = std::chrono::seconds(15);
    // Spaces whose lock file could not be written with their current lock.
    std::set<Uuid> m_staleLockFiles;
};

} // namespace ovl
