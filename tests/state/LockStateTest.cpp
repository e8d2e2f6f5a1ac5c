#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "model/Folders.h"
#include "model/lock/SpaceLock.h"
#include "services/LockMessage.h"
#include "state/AppState.h"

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

private slots:
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void reportsChangeTheSetOnlyWhenTheyChangeIt()
    {
        AppState state;
        QSignalSpy changes(&state, &AppState::lockedSpacesChanged);
        const Uuid stranger = Uuid::random();
        state.applyLockState(stranger, true); // no Space has the id: recorded all the same
        QCOMPARE(state.lockedSpaces(), std::set<Uuid>{stranger});
        state.applyLockState(stranger, true);
        state.applyLockState(Uuid::random(), false);
        QCOMPARE(changes.count(), 1);
        state.applyLockState(stranger, false);
        QVERIFY(state.lockedSpaces().empty());
        QCOMPARE(changes.count(), 2);
    }

    // Only the Space's own copy may say it is covered: a forged "locked" would make the
    // page show an open copy as locked and turn "Lock All Now" off.
    void onlyTheCopyItselfCanReportItsLockState()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        const Space work = test::sampleSpace("Work");
        const Space home = test::sampleSpace("Home");
        AppState state;
        state.setSpaces({work, home});
        QSignalSpy changes(&state, &AppState::lockedSpacesChanged);
        const std::string locked = work.id.toString() + "|locked";

        // Sent one after another, so heard in this order.
        std::vector<std::unique_ptr<test::ChildProcess>> senders;
        senders.push_back(reportFrom(locked, {}));                        // any program of the user's
        senders.push_back(reportFrom(locked, test::copyVariables(home))); // the copy of another Space
        auto otherRoot = test::copyVariables(work); // the id, but not this install's folder
        otherRoot["OVL_SPACE_ROOT"] = "/tmp/elsewhere";
        senders.push_back(reportFrom(locked, otherRoot));
        senders.push_back(reportFrom(work.id.toString() + "|Locked", test::copyVariables(work))); // malformed
        // The copy's own report, sent last, is heard; every one before it was dropped.
        senders.push_back(reportFrom(work.id.toString() + "||locked", test::copyVariables(work)));
        for (const auto& sender : senders)
            QVERIFY(sender);
        QTRY_COMPARE(state.lockedSpaces(), std::set<Uuid>{work.id});
        QCOMPARE(changes.count(), 1);

        auto unlocked = reportFrom(work.id.toString() + "|unlocked", test::copyVariables(work));
        QVERIFY(unlocked);
        QTRY_VERIFY(state.lockedSpaces().empty());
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
        state.setLock(work.id, lock);
        QVERIFY(state.alert());
        QCOMPARE(state.alert()->title, "Couldn\u2019t update the lock of Slack \u00b7 Work");
        QVERIFY(state.hasStaleLockFile(work.id));
        QCOMPARE(state.spaceWithID(work.id)->lock, std::optional<SpaceLock>(lock)); // the registry keeps it

        state.save();
        QVERIFY(state.hasStaleLockFile(work.id)); // still in the way
        fs::remove(folder);
        state.save();
        QVERIFY(!state.hasStaleLockFile(work.id));
        const fs::path file = spaceFolderURL(work) / "lock.json";
        QCOMPARE(contents(file), SpaceLock::lockFileData(lock));
        struct stat info {};
        QCOMPARE(::stat(file.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);
    }

    void removingALockLeavesTheFileOfADisabledLock()
    {
        Space work = test::sampleSpace("Work");
        AppState state;
        state.setSpaces({work});
        state.setLock(work.id, SpaceLock{});
        state.setLock(work.id, std::nullopt);
        QVERIFY(!state.spaceWithID(work.id)->lock);
        QCOMPARE(
            contents(spaceFolderURL(work) / "lock.json"),
            std::string(
                R"({"afterMinutes":5,"enabled":false,"hideAlerts":true,"method":"system","onSleep":true})"));
        QVERIFY(!state.alert());
    }
};

QTEST_GUILESS_MAIN(LockStateTest)
#include "LockStateTest.moc"
