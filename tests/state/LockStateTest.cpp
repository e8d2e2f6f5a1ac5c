#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"
#include "SampleSpaces.h"

#include "model/Folders.h"
#include "model/lock/SpaceLock.h"
#include "model/preferences/Preferences.h"
#include "platform/ProcessWorkspace.h"
#include "platform/SpaceProcesses.h"
#include "services/LockMessage.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/LockCommands.h"
#include "state/RegistryPreload.h"
#include "state/SpaceCommands.h"

#include <QCoro/QCoroTask>
#include <QDBusConnection>
#include <QSignalSpy>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// Sends a lock-state report on the session bus from a process of its own, as a
// copy's runtime library does, with the environment given. The sender stays connected
// while the returned process lives.
std::unique_ptr<test::ChildProcess> reportFrom(const std::string& state,
                                               const std::map<std::string, std::string>& environment)
{
    auto sender = std::make_unique<test::ChildProcess>(std::vector<std::string>{OVL_LOCK_STATE_SENDER, state},
                                                       environment);
    if (!test::eventually([&] { return sender->output().find("sent") != std::string::npos; }))
        return nullptr;
    return sender;
}

std::string contents(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

class LockStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;
    std::vector<Uuid> m_spaceIDs; // of the Spaces whose copies a test may open

    // A Space of an app installed in its own folder (`folder` under the test's root),
    // to be built by the real builder.
    Space spaceOf(test::FixtureBundle app, const std::string& folder, const std::string& name)
    {
        const fs::path source = app.write(m_env->makeFolder(folder));
        Space space = test::sampleSpace(name, app.bundleName);
        space.source.bundleID = app.bundleID;
        space.source.path = source.string();
        m_spaceIDs.push_back(space.id);
        return space;
    }

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup()
    {
        test::forceEndCopiesOf(m_spaceIDs);
        m_spaceIDs.clear();
        m_env.reset();
    }

    void reportsChangeTheSetOnlyWhenTheyChangeIt()
    {
        AppState state;
        QSignalSpy changes(&state, &AppState::lockedSpacesChanged);
        const Uuid stranger = Uuid::random();
        state.lockCommands().applyLockState(stranger, true); // no Space has the id: recorded all the same
        QCOMPARE(state.lockCommands().lockedSpaces(), std::set<Uuid>{stranger});
        state.lockCommands().applyLockState(stranger, true);
        state.lockCommands().applyLockState(Uuid::random(), false);
        QCOMPARE(changes.count(), 1);
        state.lockCommands().applyLockState(stranger, false);
        QVERIFY(state.lockCommands().lockedSpaces().empty());
        QCOMPARE(changes.count(), 2);
    }

    // Only the Space's own copy may say it is covered: a forged "locked" would make the
    // page show an open copy as locked and turn "Lock All Now" off. The copy is known by
    // what no process chooses for itself, never by the variables it carries.
    void onlyTheCopyItselfCanReportItsLockState()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        // Work's app is a program of its own, kept inside its copy; Home's is installed
        // elsewhere and started by its launcher, as a desktop app's program is.
        test::FixtureBundle inside;
        inside.programFile = OVL_LOCK_STATE_SENDER;
        const Space work = spaceOf(inside, "apps/work", "Work");
        test::FixtureBundle elsewhere;
        elsewhere.bundleName = "Other";
        elsewhere.bundleID = "com.example.other";
        elsewhere.scriptBody = std::string("exec '") + OVL_LOCK_STATE_SENDER + "'\n";
        const Space home = spaceOf(elsewhere, "apps/home", "Home");
        AppState state;
        state.prefs().setAutoUpdateSpaces(false);
        state.setSpaces({work, home});
        QCoro::waitFor(state.buildCommands().buildSpace(work.id));
        QVERIFY(state.spaceWithID(work.id)->build);
        QSignalSpy changes(&state, &AppState::lockedSpacesChanged);

        // Sent one after another, so heard in this order.
        const std::string workLocked = work.id.toString() + "|locked";
        auto otherRoot = test::copyVariables(work); // the id, but not this install's folder
        otherRoot["OVL_SPACE_ROOT"] = "/tmp/elsewhere";
        std::vector<std::unique_ptr<test::ChildProcess>> forged;
        forged.push_back(reportFrom(workLocked, {})); // any program of the user's
        forged.push_back(
            reportFrom(workLocked, test::copyVariables(work))); // with every variable of the copy
        forged.push_back(reportFrom(workLocked, otherRoot));
        forged.push_back(reportFrom(workLocked, test::copyVariables(home)));
        for (const auto& sender : forged)
            QVERIFY(sender);
        // Home's copy, opened by Ombrivel, reports last: it alone is heard.
        QCoro::waitFor(state.spaceCommands().openSpace(home.id));
        QVERIFY2(!state.alert(), state.alert() ? state.alert()->message.c_str() : "");
        QTRY_COMPARE(state.lockCommands().lockedSpaces(), std::set<Uuid>{home.id});
        QCOMPARE(changes.count(), 1);

        // The program inside Work's copy is its copy, whoever started it.
        const fs::path program =
            fs::path(state.spaceWithID(work.id)->build->bundlePath) / "Contents/MacOS/sample";
        auto malformed = reportFrom(work.id.toString() + "|Locked", {});
        QVERIFY(malformed);
        test::ChildProcess copy({program.string(), workLocked});
        QTRY_COMPARE(state.lockCommands().lockedSpaces(), (std::set<Uuid>{work.id, home.id}));
        QCOMPARE(changes.count(), 2);
        QCoro::waitFor(state.spaceCommands().quitSpace(home.id, SpaceCommands::kQuitTimeout));
    }

    void theStateAsksTheRunningCopiesOnceItListens()
    {
        test::ChildProcess monitor({"dbus-monitor", "--session",
                                    "type='signal',interface='com.quillfen.Ombrivel',member='lockQuery'"});
        QVERIFY(test::eventually([&] { return monitor.output().find("NameAcquired") != std::string::npos; }));
        AppState state;
        QTRY_VERIFY(monitor.output().find("member=lockQuery") != std::string::npos);
    }

    void aLockFileThatCannotBeWrittenIsReportedAndWrittenAtTheNextSave()
    {
        Space work = test::sampleSpace("Work");
        AppState state;
        state.setSpaces({work});
        // The Space's folder is a link: the lock file is never written through it.
        const fs::path folder = spaceFolderURL(work);
        fs::create_directories(folder.parent_path());
        fs::create_directory_symlink(m_env->root(), folder);

        SpaceLock lock;
        lock.setSecret("2580", SpaceLock::Method::Pin, std::nullopt);
        state.lockCommands().setLock(work.id, lock);
        QVERIFY(state.alert());
        QCOMPARE(state.alert()->title, "Couldn\u2019t update the lock of Slack \u00b7 Work");
        QVERIFY(state.lockCommands().hasStaleLockFile(work.id));
        QCOMPARE(state.spaceWithID(work.id)->lock, std::optional<SpaceLock>(lock)); // the registry keeps it

        state.save();
        QVERIFY(state.lockCommands().hasStaleLockFile(work.id)); // still in the way
        fs::remove(folder);
        state.save();
        QVERIFY(!state.lockCommands().hasStaleLockFile(work.id));
        const fs::path file = spaceFolderURL(work) / "lock.json";
        QCOMPARE(contents(file), SpaceLock::lockFileData(lock));
        struct stat info {};
        QCOMPARE(::stat(file.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
    }

    // A copy reads its lock from its own file as it starts. The file follows the
    // registry, so one deleted meanwhile cannot open a locked Space uncovered.
    void theLockFileFollowsTheRegistryAtStartAndAtEveryOpening()
    {
        const fs::path seen = m_env->root() / "seen-lock.json";
        test::FixtureBundle app;
        app.scriptBody = "cat \"$OVL_SPACE_ROOT/lock.json\" > '" + seen.string() + "'\nexec sleep 600\n";
        const Space work = spaceOf(app, "apps", "Work");
        SpaceLock lock;
        lock.setSecret("2580", SpaceLock::Method::Pin, std::nullopt);
        const fs::path file = spaceFolderURL(work) / "lock.json";
        {
            AppState state;
            state.setSpaces({work});
            state.lockCommands().setLock(work.id, lock);
        }
        {
            // A file left with other bytes (a lock changed while Ombrivel was not running).
            std::ofstream(file, std::ios::trunc) << R"({"enabled":false})";
            AppState state;
            QCOMPARE(contents(file), SpaceLock::lockFileData(lock));
        }
        QVERIFY(fs::remove(file));

        AppState state;
        QCOMPARE(contents(file), SpaceLock::lockFileData(lock)); // Ombrivel started: written again
        QVERIFY(fs::remove(file));
        state.prefs().setAutoUpdateSpaces(false);
        QCoro::waitFor(state.spaceCommands().openSpace(work.id));
        QVERIFY2(!state.alert(), state.alert() ? state.alert()->message.c_str() : "");
        QTRY_COMPARE(contents(seen), SpaceLock::lockFileData(lock)); // and before the copy starts
        QCoro::waitFor(state.spaceCommands().quitSpace(work.id, SpaceCommands::kQuitTimeout));
    }

    // The registry read on its own thread at start checks the lock files too: a file in
    // place is left alone, and one that differs or is missing is still written.
    void aStartWithTheRegistryReadAheadWritesOnlyTheLockFilesThatDiffer()
    {
        std::vector<Space> spaces = {test::sampleSpace("Work"), test::sampleSpace("Home"),
                                     test::sampleSpace("Client")};
        SpaceLock lock;
        lock.setSecret("2580", SpaceLock::Method::Pin, std::nullopt);
        {
            AppState state;
            state.setSpaces(spaces);
            for (const Space& space : spaces)
                state.lockCommands().setLock(space.id, lock);
        }
        const auto file = [](const Space& space) { return spaceFolderURL(space) / "lock.json"; };
        const auto inPlace = fs::last_write_time(file(spaces[0]));
        std::ofstream(file(spaces[1]), std::ios::trunc) << R"({"enabled":false})";
        QVERIFY(fs::remove(file(spaces[2])));

        RegistryPreload preload;
        AppState state;
        for (const Space& space : spaces)
            QCOMPARE(contents(file(space)), SpaceLock::lockFileData(lock));
        QCOMPARE(fs::last_write_time(file(spaces[0])), inPlace);
    }

    void removingALockLeavesTheFileOfADisabledLock()
    {
        Space work = test::sampleSpace("Work");
        AppState state;
        state.setSpaces({work});
        state.lockCommands().setLock(work.id, SpaceLock{});
        state.lockCommands().setLock(work.id, std::nullopt);
        QVERIFY(!state.spaceWithID(work.id)->lock);
        QCOMPARE(
            contents(spaceFolderURL(work) / "lock.json"),
            std::string(
                R"({"afterMinutes":5,"enabled":false,"hideAlerts":true,"method":"system","onSleep":true})"));
        QVERIFY(!state.alert());
    }
};

QTEST_MAIN(LockStateTest)
#include "LockStateTest.moc"
