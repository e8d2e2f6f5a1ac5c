#pragma once

#include "data/StorageReport.h"
#include "model/KeyCombo.h"
#include "model/Space.h"
#include "model/SpaceSet.h"
#include "platform/ProcessTable.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QThreadPool;
class QTimer;

namespace ovl {

// Named here, used whole only where they are used: a file that reads Spaces does
// not parse the builder, the services or the JSON library.
class AppCatalog;
class BuildCommands;
class DataCommands;
class LinkRouter;
class Preferences;
class RegistryWriter;
class RunningMonitor;
class SetCommands;
class UpdateChecker;

// What a start handed over from the desktop brings along for the copy: the files or
// links it was asked to open, and the desktop's startup token variables.
struct CopyStart {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
};
struct HotKeyEntry;
namespace platform {
class ProcessWorkspace;
struct ProcessExit;
struct SpaceProcess;
} // namespace platform

// The application's one shared state: the Spaces and Sets, the Set focused on, what
// the copies reported, the alert the main window shows, and the long-lived services
// the rest of the program reaches through it. Main thread only.
//
// Observed fields announce a whole assignment only when the new value differs from
// the stored one; a change made in place always announces itself.
class AppState : public QObject {
    Q_OBJECT

public:
    struct AlertMessage {
        Uuid id;
        std::string title;
        std::string message;
        std::optional<std::string> details;

        bool operator==(const AlertMessage&) const = default;
    };

    // The single instance, created on first use and never released.
    static AppState& shared();

    // A state on its own (tests); the registry is loaded at once.
    explicit AppState(QObject* parent = nullptr);
    ~AppState() override;

    Preferences& prefs() const { return *m_prefs; }
    AppCatalog& catalog() const { return *m_catalog; }
    RunningMonitor& running() const { return *m_running; }
    LinkRouter& links() const { return *m_links; }
    UpdateChecker& updates() const { return *m_updates; }
    // The commands on Sets and the focus on one (state/SetCommands.h).
    SetCommands& setCommands() const { return *m_setCommands; }
    // Duplicating, backing up, restoring and copying out a Space's data
    // (state/DataCommands.h).
    DataCommands& dataCommands() const { return *m_dataCommands; }
    // Building the copies and keeping them in step with their original apps
    // (state/BuildCommands.h).
    BuildCommands& buildCommands() const { return *m_buildCommands; }

    const std::vector<Space>& spaces() const { return m_spaces; }
    void setSpaces(std::vector<Space> spaces);
    const std::vector<SpaceSet>& sets() const { return m_sets; }
    void setSets(std::vector<SpaceSet> sets);
    const std::optional<SetFocus>& setFocus() const { return m_setFocus; }
    // Saves the registry after every assignment, equal or not, unless loading.
    void setSetFocus(std::optional<SetFocus> focus);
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
    // Copies that ended within seconds of opening, none of their processes left, with
    // what happened and what to try; kept until the Space is opened again.
    const std::map<Uuid, std::string>& openFailures() const { return m_openFailures; }
    const std::map<std::string, std::string>& sourceStamps() const { return m_sourceStamps; }
    void setSourceStamps(std::map<std::string, std::string> stamps);
    const std::set<Uuid>& missingSources() const { return m_missingSources; }
    void setMissingSources(std::set<Uuid> missing);
    const std::map<Uuid, StorageReport>& storage() const { return m_storage; }
    void setStorage(std::map<Uuid, StorageReport> storage);
    const std::optional<AlertMessage>& alert() const { return m_alert; }
    void setAlert(std::optional<AlertMessage> alert);
    // A new alert with a fresh id.
    void showAlert(std::string title, std::string message, std::optional<std::string> details = std::nullopt);

    bool isLoading() const { return m_isLoading; }

    // Look-ups; none for an unknown id or identifier.
    std::optional<Space> spaceWithID(const Uuid& id) const;
    std::optional<Space> spaceWithBundleID(const std::string& bundleID) const;
    // Whether a process that carries a Space id is the copy of a Space of this
    // registry: its id names the Space and its Space folder is that Space's folder in
    // this install's support root.
    bool isOwnCopy(const platform::SpaceProcess& process) const;
    // Stores `space` over the Space with its id, in place; does not save.
    void replaceSpace(const Space& space);
    // Changes the Space with `id` in place through `change`; false when there is none.
    template <class Change> bool updateSpace(const Uuid& id, Change&& change);

    // The registry file (spaces.json). Saving announces saved(), on which hang the
    // things derived from it (see followSaves), and writes the file in the background.
    void load();
    void save();
    // Waits until the file holds the last save; for quitting and for what reads the
    // file next. It holds the calling thread for the disk: the interface's thread
    // prefers whenSavesWritten.
    void flushSaves();
    // Runs `then` on the interface's thread once the file holds every save made so far
    // (at once when it does already), unless `context` is gone by then.
    void whenSavesWritten(QObject* context, std::function<void()> then);
    // Where the registry's writes go; tests give it a writer of their own.
    void setRegistryWriter(std::unique_ptr<RegistryWriter> writer);

    // Hands the running monitor the bundle paths of the built Spaces and switches its
    // memory watching on while a view shows memory and copies run.
    void syncRunningMonitor();
    // The two views that show memory, each told by its owner so neither overwrites
    // the other: the main window (the window manager) and the menu-bar panel (the
    // status item). Each change syncs the running monitor.
    void setMainWindowVisible(bool visible);
    void setMenuBarPanelOpen(bool open);
    bool isMainWindowVisible() const { return m_mainWindowVisible; }
    bool isMenuBarPanelOpen() const { return m_menuBarPanelOpen; }

    // --- Muting ---
    // Sets or clears the mute of one Space: stores it, writes its muted-until file
    // and saves, also when the value is unchanged. An unknown id does nothing.
    void setMuted(const Uuid& id, std::optional<Date> until);
    // The end of a mute of `minutes` from `now`; none: until further notice. Throws
    // std::invalid_argument for a duration that is not a number of minutes from now
    // to the distant future.
    static Date muteEnd(std::optional<double> minutes, Date now);

    // --- Hot keys of Spaces and Sets, and the login item ---
    // The switcher's, then the Spaces' in manual order, then the Sets' in theirs.
    std::vector<HotKeyEntry> hotKeyEntries();
    // Replaces every registered hot key by the list above.
    void registerHotKeys();
    // The hot key the views show for a Space: none while Space hot keys are off.
    std::optional<KeyCombo> effectiveHotKey(const Space& space) const;
    // The first Option-Command digit no Space holds; none when all nine are taken.
    std::optional<KeyCombo> nextFreeHotKey() const;
    // Option-Command with the digit `position` + 1 (positions 0 to 8); none beyond.
    static std::optional<KeyCombo> numberedHotKey(std::size_t position);
    // The switcher hot key's action, announced as switcherToggleRequested: the
    // switcher steps through a panel it opened, hides one opened another way, else
    // shows it.
    void toggleSwitcher();
    // Switches Ombrivel's login item on when a Space opens at login and it is off;
    // never switches it off.
    void syncLoginItem();

    // --- Looking up Sets (the commands on them are setCommands()) ---
    // Sets are looked up in stored order; lists of them are handed out in display
    // order.
    //
    // Display order: the lower sortIndex first, for equal ones the earlier made.
    static bool setSortComparator(const SpaceSet& a, const SpaceSet& b);
    std::optional<SpaceSet> setWithID(const Uuid& id) const;
    // By UUID text, name made into a slug, or name, each against the text lower-cased.
    std::optional<SpaceSet> findSet(const std::string& text) const;
    // The same look-up in `sets`, taken in their stored order.
    static std::optional<SpaceSet> findSetIn(const std::vector<SpaceSet>& sets, const std::string& text);
    // The Set's Spaces in its opening order.
    std::vector<Space> spacesInSet(const SpaceSet& set) const;
    std::vector<SpaceSet> setsContaining(const Uuid& spaceID) const;
    std::optional<KeyCombo> hotKeyOfSet(const SpaceSet& set) const;

    // --- Quitting ---
    // Marks the Space's copy as stopping and asks each of its processes that still
    // lives to quit; nothing when none does. Does not wait.
    void askToQuit(const Uuid& spaceID);
    // As askToQuit, but each process is ended at once instead of being asked.
    void forceQuit(const Uuid& spaceID);

    // --- Deleting a Space and removing everything ---
    // Both quit the copies first and end once the files are gone; they report nothing
    // and remove only what lies where Ombrivel puts it.
    QCoro::Task<> deleteSpace(Uuid id);
    QCoro::Task<> removeEverything();

    // --- Looking up for the data operations (the operations are dataCommands()) ---
    std::optional<std::filesystem::path> appURLForBundleID(const std::string& bundleID) const;
    // A random id whose short id no Space has: two Spaces sharing one would share
    // their copy's identity, secrets and logs.
    Uuid freshSpaceID() const;

    // --- Storage reports and cache clearing ---
    void refreshStorage(const Uuid& id);
    void refreshAllStorage();
    std::int64_t totalStorage() const;
    QCoro::Task<> clearCache(Uuid id);

signals:
    void spacesChanged();
    // One Space's record changed, was added or was removed; announced before
    // spacesChanged, so a view of one Space need not read them all.
    void spaceChanged(const ovl::Uuid& id);
    void setsChanged();
    void setFocusChanged();
    void lockedSpacesChanged();
    // unprotectedCopies or openFailures changed.
    void copyProblemsChanged();
    void sourceStampsChanged();
    void missingSourcesChanged();
    void storageChanged();
    void alertChanged();
    void buildStatesChanged();
    // After every save, whatever its outcome; the derived things follow the registry.
    void saved();
    // A Set's hot key was pressed; the state focuses on the Set by itself.
    void setHotKeyPressed(const ovl::Uuid& setID);
    // A new Space is to be shown selected in the main window.
    void revealSpaceRequested(const ovl::Uuid& spaceID);
    // The switcher hot key was pressed.
    void switcherToggleRequested();
    // How far the hot keys reach may have changed (the desktop's portal answered).
    void hotKeyReachChanged();

private:
    friend class BuildCommands;
    friend class DataCommands;
    friend class SetCommands;

    // What follows every save: the ombrix command's files, the hot keys, the login
    // item and the running monitor's copies. Connected once, at construction.
    void followSaves();
    void quit(const Uuid& spaceID, bool force);
    void refreshCommandLine();
    Space* findSpace(const Uuid& id);
    // Keeps a registry this version cannot read beside the new one, under a name
    // with the time, for the user to recover.
    static void moveAsideUnreadable(const std::filesystem::path& file);
    // Asks for the registry file to be written, announcing nothing: load keeps the
    // names it renewed.
    void writeRegistry();
    void registryWritesEnded(std::uint64_t number);

    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<AppCatalog> m_catalog;
    std::unique_ptr<platform::ProcessWorkspace> m_workspace;
    std::unique_ptr<RunningMonitor> m_running;
    std::unique_ptr<LinkRouter> m_links;
    std::unique_ptr<UpdateChecker> m_updates;
    std::unique_ptr<SetCommands> m_setCommands;
    std::unique_ptr<DataCommands> m_dataCommands;
    bool m_mainWindowVisible = false;
    bool m_menuBarPanelOpen = false;
    // Rewrites of the ombrix command's files, one at a time in the order of the saves,
    // so the files end up matching the latest save.
    std::unique_ptr<QThreadPool> m_commandLineRefreshes;
    std::unique_ptr<RegistryWriter> m_registryWriter;
    // Who waits for which write to end, oldest first.
    struct SaveWaiter {
        std::uint64_t number;
        QPointer<QObject> context;
        std::function<void()> then;
    };
    std::vector<SaveWaiter> m_saveWaiters;

    std::vector<Space> m_spaces;
    std::vector<SpaceSet> m_sets;
    std::optional<SetFocus> m_setFocus;
    std::set<Uuid> m_lockedSpaces;
    // Running copies whose library has spoken, and those waited for, with the number of
    // the wait so that a wait of an earlier run does not judge a later one.
    std::set<Uuid> m_librariesHeard;
    std::map<Uuid, unsigned> m_libraryWaits;
    unsigned m_libraryWaitCount = 0;
    std::set<Uuid> m_unprotectedCopies;
    std::chrono::milliseconds m_libraryAnswerTime = std::chrono::seconds(15);
    std::map<Uuid, std::string> m_openFailures;
    // Spaces whose lock file could not be written with their current lock.
    std::set<Uuid> m_staleLockFiles;
    // The launchers started for each Space that have not ended yet.
    std::map<Uuid, std::vector<platform::ProcessIdentity>> m_launchedCopies;
    std::map<std::string, std::string> m_sourceStamps;
    std::set<Uuid> m_missingSources;
    std::map<Uuid, StorageReport> m_storage;
    std::optional<AlertMessage> m_alert;
    bool m_isLoading = false;
    // --- Space edits, opening and quitting, and the maintenance ---
public:
    void startMaintenance();
    // Whether the Space's copy is being started, stopped or built: its controls wait.
    bool isBusy(const Space& space) const;
    void unmuteExpired();
    void maintenanceTick();
    bool isMaintaining() const { return m_maintenanceTimer != nullptr; }

    // Stores an edited Space and saves; with `rebuild`, arranges a rebuild of its copy.
    void updateSpace(const Space& edited, bool rebuild);
    // Stores a new Space after the others and saves; a Space whose id is taken is not
    // added.
    void addSpace(const Space& space);
    // Switches the Space's opening at login and saves, which also switches Ombrivel's
    // own login item on when it is off. Only that field of the stored record changes:
    // a view's copy may be older than a change made meanwhile, which must not be
    // undone. An unknown id does nothing.
    void setSpaceOpensAtLogin(const Uuid& id, bool on);
    // Stores the Space's hot key (none clears it) and saves; an unknown id does nothing.
    void setSpaceHotKey(const Uuid& id, std::optional<KeyCombo> combo);
    // Gives the Spaces, in manual order, the numbered hot keys (none beyond the
    // ninth) and saves once.
    void numberHotKeysInOrder();
    // Stores the Space's lock (none removes it), saves, and hands it to the copy
    // through its lock file; asks for no unlock. An unknown id does nothing. A lock
    // file that cannot be written raises an alert naming the Space and is written
    // again at the next save, opening or build of the Space.
    void setLock(const Uuid& id, std::optional<SpaceLock> lock);
    // Whether the Space's lock file still waits to be written after a failure.
    bool hasStaleLockFile(const Uuid& id) const { return m_staleLockFiles.count(id) != 0; }

    // With files or links in `start`, a running copy's launcher is started again with
    // them, as the desktop would, rather than only brought to the front.
    QCoro::Task<> openSpace(Uuid id, CopyStart start = {});
    void openAllSpaces(std::optional<std::string> sourceBundleID = std::nullopt);
    void openLoginSpaces();
    QCoro::Task<> quitSpace(Uuid id, std::chrono::milliseconds timeout);
    void markOpened(const Uuid& id);
    void moveSpaces(const Uuid& id, std::int64_t target);
    void spaceDidLaunch(const std::string& bundleID);
    void spaceDidTerminate(const std::string& bundleID);

    // A Space's copy keeps its standard output and error here, the latest part only.
    static std::filesystem::path copyOutputLogFile(const Uuid& id);
    // A copy opened here that ends with a failure within this time raises the alert
    // "Couldn't open …", with this many of the last lines of its output.
    static constexpr std::chrono::milliseconds kOpenFailureTime = std::chrono::seconds(5);
    static constexpr std::size_t kOpenFailureLines = 20;
    // Whether a copy that ended so, after running so long, failed to open: an exit
    // status other than success, or a signal other than those that ask it to quit.
    static bool isOpenFailure(const platform::ProcessExit& exit, std::chrono::milliseconds ranFor);

    // Time-outs of quitSpace: one Space deleted, updated or cleared; per Space when
    // everything is removed.
    static constexpr std::chrono::milliseconds kQuitTimeout = std::chrono::seconds(6);
    static constexpr std::chrono::milliseconds kQuitTimeoutPerSpace = std::chrono::seconds(4);
    static constexpr std::chrono::milliseconds kMaintenanceInterval = std::chrono::seconds(600);

private:
    // Stores a Space's report; whether it differs from the one stored before.
    bool keepStorageReport(const Uuid& id, const StorageReport& report);
    void launchCopy(const Space& space, const CopyStart& start = {});
    // Whether a report from the Space's running copy would be heard, so that its
    // silence means its library is not there.
    bool couldHearLibraryOf(const Uuid& id) const;
    // Whether the process is the copy of the Space, judged from what no process
    // chooses for itself: it runs a program of the Space's installed copy, or it is
    // (or descends from) a launcher Ombrivel started for the Space.
    bool isCopyProcess(const Space& space, pid_t pid) const;
    void forgetEndedLaunches(const Uuid& id);
    // Writes the Space's lock file; false (and the Space marked stale) on failure,
    // with the error's text in `error`.
    bool writeLockFile(const Space& space, std::string* error = nullptr);
    void rewriteStaleLockFiles();
    // At start: the file of every Space with a lock, from the registry.
    void rewriteLockFiles();
    void copyEnded(const Uuid& id, const platform::ProcessExit& exit, std::chrono::milliseconds ranFor);
    void setOpenFailure(const Uuid& id, std::optional<std::string> message);
    // A copy runs: its library has a while to say it acts there.
    void expectLibraryAnswer(const Uuid& id);
    void libraryAnswered(const Uuid& id);
    void forgetLibrary(const Uuid& id);

    std::unique_ptr<QTimer> m_maintenanceTimer;
    // Last, so that destroying the state first waits for the builds under way.
    std::unique_ptr<BuildCommands> m_buildCommands;
};

template <class Change> bool AppState::updateSpace(const Uuid& id, Change&& change)
{
    Space* space = findSpace(id);
    if (!space)
        return false;
    change(*space);
    emit spaceChanged(id);
    emit spacesChanged();
    return true;
}

} // namespace ovl
