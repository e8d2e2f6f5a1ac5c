#include "platform/ProcessWorkspace.h"
#include "ChildProcess.h"
#include "QtTestSupport.h"

#include <QSignalSpy>
#include <QUuid>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

using namespace ovl::platform;
using ovl::test::ChildProcess;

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
        QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), 1, 3000);
        auto app = mine(launched).at(0);
        QCOMPARE(app.identity.pid, copy.pid());
        QCOMPARE(app.spaceId, spaceId);
        QVERIFY(lists(workspace, copy.pid()));

        // Stop polling: the end must come from the process handle alone.
        ProcessWorkspace quiet(nullptr, std::chrono::hours(1));
        QSignalSpy quietTerminated(&quiet, &ProcessWorkspace::applicationTerminated);
        QVERIFY(ProcessWorkspace::terminate(app));
        QTRY_COMPARE_WITH_TIMEOUT(mine(quietTerminated).size(), 1, 2000);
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
        QTRY_VERIFY(!lists(scanSpaceProcesses(), copy.pid()));
        workspace.refresh();
        QCOMPARE(mine(terminated).size(), 1);
        QVERIFY(copy.running());
    }

    void anOpenedLauncherRunsDetachedAndIsFound()
    {
        auto launcher = m_env->writeFile("Work.app/Contents/MacOS/launcher",
                                         "#!/bin/sh\nexport OVL_SPACE_ID='" + spaceId + "'\nexec sleep 60\n");
        ::chmod(launcher.c_str(), 0755);
        ProcessWorkspace workspace(nullptr, std::chrono::milliseconds(200));
        QSignalSpy launched(&workspace, &ProcessWorkspace::applicationLaunched);
        QSignalSpy terminated(&workspace, &ProcessWorkspace::applicationTerminated);

        workspace.openApplication(launcher);
        QTRY_COMPARE_WITH_TIMEOUT(mine(launched).size(), 1, 3000);
        auto app = mine(launched).at(0);
        QVERIFY(ProcessTable::current().find(app.identity.pid)->parent != ::getpid());
        QVERIFY(ProcessWorkspace::forceTerminate(app));
        QTRY_COMPARE_WITH_TIMEOUT(mine(terminated).size(), 1, 2000);
        QVERIFY(!ProcessWorkspace::terminate(app));

        QVERIFY_THROWS_EXCEPTION(std::system_error, workspace.openApplication(m_env->root() / "missing"));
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
