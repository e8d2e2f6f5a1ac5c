#include "services/RunningMonitor.h"

#include "ChildProcess.h"
#include "FixtureCopy.h"
#include "platform/MemoryFootprint.h"
#include "platform/ProcessWorkspace.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>

#include <fstream>

using namespace ovl;
using namespace std::chrono_literals;
using ovl::test::ChildProcess;
using ovl::test::FixtureCopy;

namespace {

// What the callbacks were called with, in order.
struct Calls {
    std::vector<std::string> launched;
    std::vector<std::string> terminated;
};

// Copies of other tests may start and end beside these; only the test's own count.
void record(RunningMonitor& monitor, Calls& calls, const std::string& bundleID)
{
    monitor.setOnLaunch([&calls, bundleID](const std::string& id) {
        if (id == bundleID)
            calls.launched.push_back(id);
    });
    monitor.setOnTerminate([&calls, bundleID](const std::string& id) {
        if (id == bundleID)
            calls.terminated.push_back(id);
    });
}

std::uint64_t pssFromProc(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string label;
    std::uint64_t kilobytes = 0;
    while (in >> label) {
        if (label == "Pss:") {
            in >> kilobytes;
            return kilobytes * 1024;
        }
    }
    return 0;
}

std::vector<pid_t> childrenOf(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> pids;
    for (pid_t child; in >> child;)
        pids.push_back(child);
    return pids;
}

} // namespace

class RunningMonitorTest : public QObject {
    Q_OBJECT

private slots:
    void init() { m_env = std::make_unique<ovl::test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void aCopyStartedThroughItsLauncherIsFollowedUntilItsLastProcessEnds()
    {
        auto copy = FixtureCopy::write(test::sampleSpace("Work", "Sample"), m_env->root(), "/bin/sleep");
        const std::string bundleID = copy.space.copyBundleID();
        platform::ProcessWorkspace workspace; // polls every second, as in the program
        RunningMonitor monitor(workspace);
        Calls calls;
        record(monitor, calls, bundleID);
        QSignalSpy runningChanged(&monitor, &RunningMonitor::runningChanged);

        QVERIFY(!monitor.isRunning(copy.space.id));
        QVERIFY(monitor.runningApps(copy.space.id).empty());
        QVERIFY(!monitor.footprint(copy.space.id));

        QElapsedTimer clock;
        clock.start();
        auto first = std::make_unique<ChildProcess>(std::vector<std::string>{copy.launcher().string(), "60"});
        QTRY_VERIFY_WITH_TIMEOUT(monitor.isRunning(copy.space.id), 10000);
        // The process list is looked at every second, not at some later leisure; the
        // bound leaves room for a busy machine.
        QVERIFY2(clock.elapsed() < 3000, std::to_string(clock.elapsed()).c_str());
        QCOMPARE(calls.launched, std::vector<std::string>{bundleID});
        QCOMPARE(monitor.runningApps(copy.space.id).at(0).identity.pid, first->pid());
        // The launcher ran the program in its own process: one process, not two.
        QCOMPARE(monitor.runningApps(copy.space.id).size(), 1u);

        // A second instance is another process of the same copy and another launch.
        ChildProcess second({copy.launcher().string(), "60"});
        QTRY_COMPARE_WITH_TIMEOUT(monitor.runningApps(copy.space.id).size(), 2u, 10000);
        QCOMPARE(monitor.running().at(bundleID).size(), 2u); // one Space, however many processes
        QCOMPARE(calls.launched.size(), 2u);

        // Ending one instance leaves the copy running with its quit mark.
        monitor.markStopping(copy.space.id);
        first.reset();
        QTRY_COMPARE_WITH_TIMEOUT(monitor.runningApps(copy.space.id).size(), 1u, 10000);
        QVERIFY(monitor.stopping().contains(bundleID));
        QVERIFY(calls.terminated.empty());

        second.terminate();
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.isRunning(copy.space.id), 10000);
        QCOMPARE(calls.terminated, std::vector<std::string>{bundleID});
        QVERIFY(!monitor.stopping().contains(bundleID));
        QCOMPARE(calls.launched.size(), 2u);

        // Looking again at the same processes wakes nobody.
        const auto changes = runningChanged.count();
        monitor.refresh();
        monitor.refresh();
        QCOMPARE(runningChanged.count(), changes);
    }

    void copiesRunningAtStartAreKnownWithoutCallbacks()
    {
        auto copy = FixtureCopy::write(test::sampleSpace("Home", "Sample"), m_env->root(), "/bin/sleep");
        ChildProcess running({copy.launcher().string(), "60"});
        auto listed = [&] {
            const auto copies = platform::scanSpaceProcesses();
            return std::any_of(copies.begin(), copies.end(),
                               [&](const auto& p) { return p.identity.pid == running.pid(); });
        };
        QTRY_VERIFY(listed());
        platform::ProcessWorkspace workspace;
        RunningMonitor monitor(workspace);
        Calls calls;
        record(monitor, calls, copy.space.copyBundleID());
        QVERIFY(monitor.isRunning(copy.space.id));
        // A second instance started now is announced by a look at every process: by
        // then the first would have been too.
        ChildProcess later({copy.launcher().string(), "60"});
        QTRY_COMPARE_WITH_TIMEOUT(monitor.runningApps(copy.space.id).size(), 2u, 5000);
        QCOMPARE(calls.launched.size(), 1u);
    }

    // Marks last 3 s and 500 ms here instead of 20 s and 15 s.
    void marksEndAfterTheirTimeAndAreNotExtended()
    {
        platform::ProcessWorkspace workspace(nullptr, 100ms);
        RunningMonitor monitor(workspace, RunningMonitor::Timing{3s, 500ms, 4s});
        auto copy = FixtureCopy::write(test::sampleSpace("Work", "Sample"), m_env->root(), "/bin/sleep");
        const auto id = copy.space.id;
        const std::string bundleID = copy.space.copyBundleID();

        QElapsedTimer clock;
        clock.start();
        monitor.markLaunching(id);
        QTest::qWait(1500);
        monitor.markLaunching(id); // again, before the first has ended
        const qint64 secondMark = clock.elapsed();
        QVERIFY(monitor.launching().contains(bundleID));
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.launching().contains(bundleID), 10000);
        // Extended, it would end 3 s after the second mark; the first ends 3 s after
        // the start, at least 1.5 s earlier.
        QVERIFY2(clock.elapsed() < secondMark + 2250,
                 ("the second mark extended the first: " + std::to_string(clock.elapsed()) + " ms").c_str());

        // The launch ends the mark at once.
        monitor.markLaunching(id);
        ChildProcess running({copy.launcher().string(), "60"});
        QTRY_VERIFY_WITH_TIMEOUT(monitor.isRunning(id), 10000);
        QVERIFY(!monitor.launching().contains(bundleID));

        // A quit mark of a copy that never ends runs out; the copy stays running.
        monitor.markStopping(id);
        QVERIFY(monitor.stopping().contains(bundleID));
        QTRY_VERIFY_WITH_TIMEOUT(!monitor.stopping().contains(bundleID), 10000);
        QVERIFY(monitor.isRunning(id));
    }

    void memoryIsTheFootprintOfEachWatchedRunningCopy()
    {
        platform::ProcessWorkspace workspace(nullptr, 100ms);
        RunningMonitor monitor(workspace, RunningMonitor::Timing{20s, 15s, 300ms});
        auto copy =
            FixtureCopy::write(test::sampleSpace("Work", "Sample"), m_env->root(), OVL_MEMORY_FIXTURE);
        auto unbuilt =
            FixtureCopy::write(test::sampleSpace("Unbuilt", "Sample"), m_env->root(), "/bin/sleep");
        const auto id = copy.space.id;

        // Nothing runs: watching measures nothing and leaves the figures empty.
        monitor.setMemoryWatching(true, {{copy.space.copyBundleID(), copy.bundle}});
        QVERIFY(monitor.isWatchingMemory());
        QTest::qWait(400);
        QVERIFY(monitor.memory().empty());

        ChildProcess family({copy.launcher().string(), "48", "16"});
        ChildProcess other({unbuilt.launcher().string(), "60"});
        QTRY_VERIFY(family.output().find("ready") != family.output().rfind("ready"));
        QTRY_VERIFY(monitor.isRunning(id) && monitor.isRunning(unbuilt.space.id));
        auto children = childrenOf(family.pid());
        QCOMPARE(children.size(), 1u);
        const double expected = double(pssFromProc(family.pid()) + pssFromProc(children[0]));
        QVERIFY(expected >= double(64ull << 20));
        // A sample begun before both were filled may come first: wait for the figure
        // of the whole family.
        const auto measured = [&] { return monitor.footprint(id).value_or(0); };
        QTRY_VERIFY2_WITH_TIMEOUT(std::abs(double(measured()) - expected) < expected * 0.10,
                                  (std::to_string(measured()) + " vs " + std::to_string(expected)).c_str(),
                                  15000);
        QVERIFY(!monitor.footprint(unbuilt.space.id)); // no build, no bundle path, no figure

        // Off: sampling stops and the figures stay.
        const RunningMonitor::BundlePaths paths{{copy.space.copyBundleID(), copy.bundle}};
        monitor.setMemoryWatching(false, paths);
        QVERIFY(!monitor.isWatchingMemory());
        QTest::qWait(700);
        QVERIFY(monitor.footprint(id));

        // On again: a sample at once, here with no copy to measure.
        monitor.setMemoryWatching(true, {});
        QVERIFY(monitor.memory().empty());
        // On while on: the new paths wait for the next tick.
        monitor.setMemoryWatching(true, paths);
        QVERIFY(monitor.memory().empty());
        QTRY_VERIFY_WITH_TIMEOUT(monitor.footprint(id).has_value(), 10000);

        // The copy's end takes its figure away.
        monitor.setMemoryWatching(false, paths);
        family.terminate();
        QTRY_VERIFY(!monitor.isRunning(id));
        QVERIFY(!monitor.footprint(id));
    }

    // Samples run side by side and may end in any order.
    void aSampleOlderThanTheFiguresShownIsDropped()
    {
        platform::ProcessWorkspace workspace(nullptr, 100ms);
        RunningMonitor monitor(workspace, RunningMonitor::Timing{20s, 15s, 1h}); // no sample by the clock
        auto copy = FixtureCopy::write(test::sampleSpace("Work", "Sample"), m_env->root(), "/bin/sleep");
        const std::string bundleID = copy.space.copyBundleID();
        ChildProcess running({copy.launcher().string(), "60"});
        QTRY_VERIFY(monitor.isRunning(copy.space.id));

        // A figure for every sample, the slow ones held until the test lets them end.
        QSemaphore slowMayEnd;
        // Whatever happens below, no held sample outlives the test.
        const auto letGo = qScopeGuard([&] {
            slowMayEnd.release(100);
            QThreadPool::globalInstance()->waitForDone();
        });
        const auto measuring = [&](std::uint64_t bytes, bool slow) {
            monitor.setMeasure([&slowMayEnd, bundleID, bytes, slow](const RunningMonitor::BundlePaths&) {
                if (slow)
                    slowMayEnd.acquire();
                return RunningMonitor::MemoryMap{{bundleID, bytes}};
            });
        };
        // Lets the held samples end and hands their results to the monitor.
        const auto finishSlowSamples = [&](int count) {
            slowMayEnd.release(count);
            QVERIFY(QThreadPool::globalInstance()->waitForDone(10000));
            QCoreApplication::sendPostedEvents();
        };
        constexpr std::uint64_t kOld = 100ull << 20, kFresh = 200ull << 20;

        measuring(kOld, true);
        monitor.setMemoryWatching(true, {{bundleID, copy.bundle}});
        measuring(kFresh, false);
        monitor.sampleMemory();
        QTRY_COMPARE(monitor.footprint(copy.space.id), std::optional<std::uint64_t>(kFresh));
        QSignalSpy changed(&monitor, &RunningMonitor::memoryChanged);
        finishSlowSamples(1);
        QCOMPARE(monitor.footprint(copy.space.id), std::optional<std::uint64_t>(kFresh));
        QCOMPARE(changed.count(), 0);

        // A copy that ended while a sample measured it gets no figure from it.
        measuring(kOld, true);
        monitor.sampleMemory();
        running.terminate();
        QTRY_VERIFY(!monitor.isRunning(copy.space.id));
        QVERIFY(!monitor.footprint(copy.space.id));
        finishSlowSamples(1);
        QVERIFY(!monitor.footprint(copy.space.id));
    }

    void measuringCountsOnlyTheCopiesAskedFor()
    {
        auto a = FixtureCopy::write(test::sampleSpace("A", "Sample"), m_env->root(), OVL_MEMORY_FIXTURE);
        auto b = FixtureCopy::write(test::sampleSpace("B", "Sample"), m_env->root(), OVL_MEMORY_FIXTURE);
        ChildProcess runA({a.launcher().string(), "8", "8"});
        ChildProcess runB({b.launcher().string(), "8", "8"});
        QTRY_VERIFY(runA.output().find("ready") != runA.output().rfind("ready"));
        QTRY_VERIFY(runB.output().find("ready") != runB.output().rfind("ready"));

        auto sample = RunningMonitor::measureFootprints({{a.space.copyBundleID(), a.bundle}});
        QCOMPARE(sample.size(), 1u);
        QVERIFY(sample.at(a.space.copyBundleID()) >= (16ull << 20));
        QVERIFY(RunningMonitor::measureFootprints({}).empty());
    }

private:
    std::unique_ptr<ovl::test::TestEnvironment> m_env;
};

QTEST_GUILESS_MAIN(RunningMonitorTest)
#include "RunningMonitorTest.moc"
