#include "platform/ProcessWorkspace.h"
#include "ChildProcess.h"
#include "model/Folders.h"
#include "platform/LaunchNotes.h"
#include "platform/OutputLog.h"
#include "QtTestSupport.h"

#include <QSignalSpy>
#include <QUuid>

#include <algorithm>
#include <csignal>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ovl::platform;
using ovl::test::ChildProcess;
namespace fs = std::filesystem;

namespace {

bool lists(const std::vector<SpaceProcess>& apps, pid_t pid)
{
    return std::any_of(apps.begin(), apps.end(),
                       [&](const SpaceProcess& app) { return app.identity.pid == pid; });
}
bool lists(const ProcessWorkspace& workspace, pid_t pid)
{
    return lists(workspace.runningApplications(), pid);
}

} // namespace

class ProcessWorkspaceTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_env = std::make_unique<ovl::test::TestEnvironment>();
        // Copies of other tests may run beside these; each test has a Space of its own.
        spaceId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
    }
    void cleanup() { m_env.reset(); }

    void aCopyRunningAtStartIsListedWithoutALaunchNotice()
    {
        ChildProcess copy({"sleep", "60"}, {{"OVL_SPACE_ID", spaceId}});
        QTRY_VERIFY(lists(scanSpaceProcesses(), copy.pid()));
        ProcessWorkspace workspace;
        QSignalSpy launched(&workspace, &ProcessWorkspace::applicationLaunched);
        QVERIFY(lists(workspace, copy.pid()));
        // One started later is announced by a look at every process: by then the first
        // would have been too.
        ChildProcess later({"sleep", "60"}, {{"OVL_SPACE_ID", spaceId}});
        QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), 1, 5000);
        QCOMPARE(mine(launched).at(0).identity.pid, later.pid());
    }

    void aLaunchIsSeenByPollingAndAnExitAtOnce()
    {
        ProcessWorkspace workspace(nullptr, std::chrono::milliseconds(200));
        QSignalSpy launched(&workspace, &ProcessWorkspace::applicationLaunched);
        QSignalSpy terminated(&workspace, &ProcessWorkspace::applicationTerminated);

        ChildProcess copy({"sleep", "60"}, {{"OVL_SPACE_ID", spaceId}});
        QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), 1, 10000);
        auto app = mine(launched).at(0);
        QCOMPARE(app.identity.pid, copy.pid());
        QCOMPARE(app.spaceId, spaceId);
        QVERIFY(lists(workspace, copy.pid()));

        // Stop polling: the end must come from the process handle alone.
        ProcessWorkspace quiet(nullptr, std::chrono::hours(1));
        QSignalSpy quietTerminated(&quiet, &ProcessWorkspace::applicationTerminated);
        QVERIFY(ProcessWorkspace::terminate(app));
        QTRY_COMPARE_WITH_TIMEOUT(mine(quietTerminated).size(), 1, 10000);
        QCOMPARE(mine(quietTerminated).at(0), app);
        QVERIFY(!lists(quiet, copy.pid()));
        QTRY_COMPARE(mine(terminated).size(), 1);
        QCOMPARE(mine(launched).size(), 1);
    }

    void aProcessThatDropsItsSpaceIdEndsAsACopy()
    {
        // It drops the id once told to, by a file, so the workspace surely saw it first.
        const auto go = m_env->root() / "go";
        ChildProcess copy(
            {"sh", "-c", "while [ ! -e \"$GO\" ]; do sleep 0.05; done; exec env -u OVL_SPACE_ID sleep 60"},
            {{"OVL_SPACE_ID", spaceId}, {"GO", go.string()}});
        QTRY_VERIFY(lists(scanSpaceProcesses(), copy.pid()));
        ProcessWorkspace workspace(nullptr, std::chrono::hours(1));
        QSignalSpy terminated(&workspace, &ProcessWorkspace::applicationTerminated);
        QVERIFY(lists(workspace, copy.pid()));
        m_env->writeFile(go, "");
        // Its environment reads back empty for a moment while it replaces its
        // program, even on the way to `env`, which still carries the id: wait for
        // the last program.
        QTRY_COMPARE(processExecutable(copy.pid()).value_or("").filename(), fs::path("sleep"));
        QVERIFY(!lists(scanSpaceProcesses(), copy.pid()));
        workspace.refresh();
        QCOMPARE(mine(terminated).size(), 1);
        QVERIFY(copy.running());
    }

    void anOpenedLauncherRunsInASessionOfItsOwnAndIsFound()
    {
        auto launcher = m_env->writeFile("Work.app/Contents/MacOS/launcher",
                                         "#!/bin/sh\nexport OVL_SPACE_ID='" + spaceId + "'\nexec sleep 60\n");
        ::chmod(launcher.c_str(), 0755);
        ProcessWorkspace workspace(nullptr, std::chrono::milliseconds(200));
        QSignalSpy launched(&workspace, &ProcessWorkspace::applicationLaunched);
        QSignalSpy terminated(&workspace, &ProcessWorkspace::applicationTerminated);

        workspace.openApplication(launcher);
        QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), 1, 10000);
        auto app = mine(launched).at(0);
        // Ombrivel's child, to learn how it ends, but out of reach of its terminal.
        QCOMPARE(ProcessTable::current().find(app.identity.pid)->parent, ::getpid());
        QCOMPARE(::getsid(app.identity.pid), app.identity.pid);
        QVERIFY(ProcessWorkspace::forceTerminate(app));
        QTRY_COMPARE_WITH_TIMEOUT(mine(terminated).size(), 1, 10000);
        QVERIFY(!ProcessWorkspace::terminate(app));

        QVERIFY_THROWS_EXCEPTION(std::system_error, workspace.openApplication(m_env->root() / "missing"));
    }

    void withLaunchNotesItLooksOnlyWhileACopyStartsOrRuns_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::newRow("a launcher leaves its note") << false;
        QTest::newRow("Ombrivel opens the launcher") << true;
    }

    void withLaunchNotesItLooksOnlyWhileACopyStartsOrRuns()
    {
        QFETCH(bool, opened);
        const fs::path notes = ovl::launchNotesFolderURL();
        ProcessWorkspace workspace(nullptr, std::chrono::milliseconds(200), notes);
        // Copies of other tests running beside these do not keep it looking.
        workspace.setFollowedCopies([&](const SpaceProcess& app) { return app.spaceId == spaceId; });
        QSignalSpy launched(&workspace, &ProcessWorkspace::applicationLaunched);
        QSignalSpy terminated(&workspace, &ProcessWorkspace::applicationTerminated);
        QVERIFY(!workspace.isPolling());

        const auto launcher = m_env->writeFile("Work.app/Contents/MacOS/launcher",
                                               "#!/bin/sh\nexport OVL_SPACE_ID='" + spaceId + "'\ntrue >>" +
                                                   notes.string() + "/$$\nexec sleep 60\n");
        ::chmod(launcher.c_str(), 0755);
        std::unique_ptr<ChildProcess> started;
        if (opened)
            workspace.openApplication(launcher);
        else
            started = std::make_unique<ChildProcess>(std::vector<std::string>{launcher.string()});
        QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), 1, 10000);
        const SpaceProcess app = mine(launched).at(0);
        QVERIFY(workspace.isPolling());
        QTRY_VERIFY(fs::is_empty(notes)); // each note is taken away once read

        QVERIFY(ProcessWorkspace::forceTerminate(app));
        QTRY_COMPARE_WITH_TIMEOUT(mine(terminated).size(), 1, 10000);
        QTRY_VERIFY(!workspace.isPolling());
        // A note whose launcher ended without running an app stops the looking too.
        ChildProcess ended({"true"});
        QCOMPARE(ended.wait(std::chrono::seconds(10)), std::optional<int>(0));
        QVERIFY(LaunchNotes::leave(notes, ended.pid()));
        QTRY_VERIFY(workspace.isPolling());
        QTRY_VERIFY(!workspace.isPolling());
    }

    // Remove Everything takes the whole support folder, notes folder and all, while
    // Ombrivel runs on, and nothing may bring it back. A copy started from the app menu
    // afterwards, into a support folder made anew, makes the notes folder itself: its
    // note is seen, each time the folder goes.
    void aNoteLeftAfterTheNotesFolderWentIsStillSeen()
    {
        const fs::path notes = ovl::launchNotesFolderURL();
        ProcessWorkspace workspace(nullptr, std::chrono::milliseconds(200), notes);
        workspace.setFollowedCopies([&](const SpaceProcess& app) { return app.spaceId == spaceId; });
        QSignalSpy launched(&workspace, &ProcessWorkspace::applicationLaunched);
        QVERIFY(fs::is_directory(notes));
        // The notes lines of a copy's launcher.
        const auto launcher = m_env->writeFile("Work.app/Contents/MacOS/launcher",
                                               "#!/bin/sh\nexport OVL_SPACE_ID='" + spaceId + "'\n[ -d '" +
                                                   notes.string() + "' ] || mkdir -m 700 '" + notes.string() +
                                                   "'\ntrue >>'" + notes.string() + "'/$$\nexec sleep 60\n");
        ::chmod(launcher.c_str(), 0755);

        for (int round = 1; round <= 2; ++round) {
            fs::remove_all(ovl::supportRootURL());
            fs::create_directories(ovl::supportRootURL() / "Spaces");
            QVERIFY(!fs::exists(notes));
            ChildProcess started({launcher.string()});
            QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), round, 10000);
            QCOMPARE(mine(launched).back().identity.pid, started.pid());
            QTRY_VERIFY(fs::is_empty(notes)); // taken away once read
            QVERIFY(ProcessWorkspace::forceTerminate(mine(launched).back()));
        }
    }

    void anOpenedCopysOutputIsKeptInItsLogAndItsEndReported()
    {
        ProcessWorkspace workspace(nullptr, std::chrono::hours(1));
        const fs::path log = m_env->root() / "Logs/copy-output.log";
        fs::create_directories(log.parent_path());
        std::vector<std::pair<ProcessExit, std::chrono::milliseconds>> ends;
        auto open = [&](const std::string& script) {
            const auto launcher =
                m_env->writeFile("Work.app/Contents/MacOS/launcher", "#!/bin/sh\n" + script);
            ::chmod(launcher.c_str(), 0755);
            ends.clear();
            workspace.openApplication(launcher, {}, log,
                                      [&](const ProcessExit& exit, std::chrono::milliseconds ran) {
                                          ends.emplace_back(exit, ran);
                                      });
        };

        // Standard output and error, in the order written, in a file of the user's alone.
        open("echo starting\necho 'no sandbox' >&2\nexit 3\n");
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1u, 5000);
        QCOMPARE(ends[0].first, (ProcessExit{3, std::nullopt}));
        QVERIFY(ends[0].second < std::chrono::seconds(5));
        QCOMPARE(ovl::test::readFile(log), std::string("starting\nno sandbox\n"));
        struct stat info {};
        QCOMPARE(::stat(log.c_str(), &info), 0);
        QCOMPARE(info.st_mode & 0777, 0600u);

        // The log of the next run starts afresh and never grows past its limit; it keeps
        // the latest lines, from the start of a line.
        open("yes 'a line of output' | head -c 2999990\necho 'the last line'\n");
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1u, 10000);
        QCOMPARE(ends[0].first, (ProcessExit{0, std::nullopt}));
        const std::string kept = ovl::test::readFile(log);
        QVERIFY2(kept.size() <= OutputLog::kSizeLimit, std::to_string(kept.size()).c_str());
        QVERIFY(kept.size() >= OutputLog::kKeptAfterTrim / 2);
        QVERIFY(kept.starts_with("a line of output\n"));
        QVERIFY(kept.ends_with("a line of output\nthe last line\n"));
        QCOMPARE(OutputLog::lastLines(log, 2),
                 (std::vector<std::string>{"a line of output", "the last line"}));

        // A helper of the copy that keeps the pipe open does not hold back the report.
        open("sleep 30 &\necho $!\nexit 4\n");
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1u, 5000);
        QCOMPARE(ends[0].first, (ProcessExit{4, std::nullopt}));
        ::kill(std::stoi(ovl::test::readFile(log)), SIGKILL);

        // A signal that ends it is told apart from an exit status.
        open("kill -USR1 $$\n");
        QTRY_COMPARE_WITH_TIMEOUT(ends.size(), 1u, 5000);
        QCOMPARE(ends[0].first, (ProcessExit{std::nullopt, SIGUSR1}));
    }

    // A copy's log is written by a relay that lives as long as the copy. Neither may
    // hold Ombrivel's own output open: whoever reads that (a terminal's pipe, a test
    // runner) would wait for the copy to end.
    void aCopyWithALogHoldsNoneOfOmbrivelsOutput()
    {
        const fs::path log = m_env->root() / "Logs/copy-output.log";
        fs::create_directories(log.parent_path());
        const auto launcher = m_env->writeFile("Work.app/Contents/MacOS/launcher",
                                               "#!/bin/sh\nexport OVL_SPACE_ID='" + spaceId +
                                                   "'\necho started\nexec sleep 60\n");
        ::chmod(launcher.c_str(), 0755);
        ProcessWorkspace workspace(nullptr, std::chrono::milliseconds(200));
        QSignalSpy launched(&workspace, &ProcessWorkspace::applicationLaunched);

        int ends[2];
        QCOMPARE(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        const int savedOutput = ::dup(STDOUT_FILENO);
        const int savedError = ::dup(STDERR_FILENO);
        ::dup2(ends[1], STDOUT_FILENO);
        ::dup2(ends[1], STDERR_FILENO);
        workspace.openApplication(launcher, {}, log);
        ::dup2(savedOutput, STDOUT_FILENO);
        ::dup2(savedError, STDERR_FILENO);
        ::close(savedOutput);
        ::close(savedError);
        ::close(ends[1]);

        QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(ovl::test::readFile(log), std::string("started\n"), 5000);
        char byte = 0;
        const ssize_t read = ::read(ends[0], &byte, 1);
        ::close(ends[0]);
        QVERIFY(ProcessWorkspace::forceTerminate(mine(launched).at(0)));
        QCOMPARE(read, 0); // the end of the output: nothing else holds it
    }

private:
    // The notices of a spy that concern this test's Space.
    QList<SpaceProcess> mine(const QSignalSpy& spy) const
    {
        QList<SpaceProcess> apps;
        for (const auto& arguments : spy)
            if (auto app = arguments.at(0).value<SpaceProcess>(); app.spaceId == spaceId)
                apps.append(app);
        return apps;
    }

    std::unique_ptr<ovl::test::TestEnvironment> m_env;
    std::string spaceId;
};

QTEST_GUILESS_MAIN(ProcessWorkspaceTest)
#include "ProcessWorkspaceTest.moc"
