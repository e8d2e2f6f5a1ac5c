/*
 * Checks the status text, marks and key caps shown for a single Space. The first tests fill in a
 * status by hand or call its static functions with fixed times, which makes exact limits testable.
 * The later ones set up an AppState and call SpaceStatus::read again after each change, because a
 * result is a snapshot that does not follow the state. The last one starts a real child process
 * and waits for the state to notice it.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SpaceFixture.h"

#include "model/preferences/Preferences.h"
#include "platform/ByteCountFormatter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/models/SpaceListModel.h"
#include "ui/models/SpaceStatus.h"

#include <limits>

using namespace ovl;
using namespace std::chrono_literals;

// What the lists show of one Space, from plain facts and from a real state with real
// copies running.
class SpaceStatusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    // Qt Test runs init and cleanup around every test function and every data row, so no test sees
    // another's environment.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void statusText_data()
    {
        QTest::addColumn<bool>("building");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("launching");
        QTest::addColumn<bool>("outdated");
        QTest::addColumn<bool>("hasBuild");
        QTest::addColumn<qint64>("footprint"); // -1: not sampled
        QTest::addColumn<QString>("expected");

        // The rows fix which fact wins when several hold: building, then running, then launching,
        // then outdated with a build. Several rows set a lower-ranking fact as well, to show that
        // it is passed over.
        QTest::newRow("building wins over running")
            << true << true << false << false << true << qint64(5 << 20) << "Building\u2026";
        QTest::newRow("building wins over launching")
            << true << false << true << true << true << qint64(-1) << "Building\u2026";
        QTest::newRow("running, not sampled")
            << false << true << false << false << true << qint64(-1) << "Open";
        // 157286400 is 150 × 1024 × 1024, so the megabytes shown are counted in steps of 1024.
        QTest::newRow("running, sampled")
            << false << true << false << true << true << qint64(157286400) << "Open \u00b7 150 MB";
        // A sample of zero is still a sample: the memory part is shown, unlike in the row that was
        // not sampled.
        QTest::newRow("running, sampled zero")
            << false << true << false << false << true << qint64(0) << "Open \u00b7 Zero KB";
        QTest::newRow("launching") << false << false << true << true << true << qint64(-1) << "Opening\u2026";
        QTest::newRow("current") << false << false << false << false << true << qint64(-1) << "Not open";
        // Being outdated is not enough for "Update ready"; without a build there is nothing to
        // update, so the text stays "Not open".
        QTest::newRow("outdated, never built")
            << false << false << false << true << false << qint64(-1) << "Not open";
        QTest::newRow("outdated with a build")
            << false << false << false << true << true << qint64(-1) << "Update ready";
    }

    void statusText()
    {
        QFETCH(bool, building);
        QFETCH(bool, running);
        QFETCH(bool, launching);
        QFETCH(bool, outdated);
        QFETCH(bool, hasBuild);
        QFETCH(qint64, footprint);
        QFETCH(QString, expected);
        SpaceStatus status;
        status.building = building;
        status.running = running;
        status.launching = launching;
        status.outdated = outdated;
        status.hasBuild = hasBuild;
        // The footprint is an optional. It is left unset for -1, which keeps "not sampled" apart
        // from a sample of 0.
        if (footprint >= 0)
            status.footprint = static_cast<std::uint64_t>(footprint);
        QCOMPARE(QString::fromStdString(status.rowText()), expected);
    }

    void memoryBeyondTheSignedRangeIsCapped()
    {
        // This is 2^63 - 1. Larger unsigned values must give the same text as this one, rather
        // than wrap to a negative size.
        const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        QCOMPARE(SpaceStatus::memoryText(std::numeric_limits<std::uint64_t>::max()),
                 SpaceStatus::memoryText(largest));
        // 8 EB is 2^63 bytes in steps of 1024; the value is one byte short of that and rounds up.
        QCOMPARE(SpaceStatus::memoryText(largest), std::string("8 EB"));
    }

    void marksFollowTimeAndRunning()
    {
        // The current time is passed in, so the checks one second either side of the end, and
        // exactly on it, do not depend on the clock.
        const Date at = test::dateAt(1750000000);
        QVERIFY(SpaceStatus::isMuted(at + 1s, at));
        QVERIFY(SpaceStatus::isMuted(kDistantFuture, at));
        QVERIFY(!SpaceStatus::isMuted(at, at)); // ends exactly now
        QVERIFY(!SpaceStatus::isMuted(at - 1s, at));
        QVERIFY(!SpaceStatus::isMuted(std::nullopt, at));

        // The first argument says whether a lock was reported, the second whether the copy is
        // running; the lock is shown when both hold.
        QVERIFY(SpaceStatus::showsLock(true, true));
        QVERIFY(!SpaceStatus::showsLock(true, false)); // reported locked, then quit
        QVERIFY(!SpaceStatus::showsLock(false, true));
    }

    void redrawDelayFitsATimer()
    {
        const Date at = test::dateAt(1750000000);
        // The result is in whole milliseconds, within the range of an int, as a Qt timer's
        // interval requires.
        QCOMPARE(SpaceListModel::delayUntil(at + 1500ms, at), 1500ms);
        // A part of a millisecond is rounded up. Rounded down, one microsecond would become 0 and
        // the timer could fire before the end it waits for.
        QCOMPARE(SpaceListModel::delayUntil(at + std::chrono::microseconds(1), at), 1ms);
        // An end already past gives 0, not a negative delay.
        QCOMPARE(SpaceListModel::delayUntil(at - 1s, at), 0ms);
        // A distant end is capped at 2147483647 ms, a little under 25 days, so a timer set from it
        // fires long before that end and the delay has to be worked out again.
        QCOMPARE(SpaceListModel::delayUntil(kDistantFuture, at),
                 std::chrono::milliseconds(std::numeric_limits<int>::max()));
    }

    void readsKeyCapsOnlyWhileSpaceShortcutsAreOn()
    {
        AppState state;
        Space withKey = test::sampleSpace("Work");
        withKey.hotKey = KeyCombo{18, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "1"};
        const Space without = test::sampleSpace("Home");
        state.setSpaces({withKey, without});

        // The same record is read before and after the preference changes. Its hot key stays set,
        // so the empty result at the end comes from the preference.
        QCOMPARE(SpaceStatus::read(state, withKey, currentDate()).keycaps(), withKey.hotKey->keycaps());
        QVERIFY(SpaceStatus::read(state, without, currentDate()).keycaps().empty());
        state.prefs().setSpaceShortcutsEnabled(false);
        QVERIFY(SpaceStatus::read(state, withKey, currentDate()).keycaps().empty());
    }

    void readsMuteUntilItEnds()
    {
        AppState state;
        Space space = test::sampleSpace("Work");
        // The mute ends ten minutes ahead, and the second read is simply given a later time, so
        // the test does not have to wait.
        const Date until = currentDate() + 10min;
        space.mutedUntil = until;
        state.setSpaces({space});
        QVERIFY(SpaceStatus::read(state, space, currentDate()).muted);
        QVERIFY(!SpaceStatus::read(state, space, until + 1s).muted);
    }

    void readsAStoppedSpace()
    {
        AppState state;
        Space current = test::builtSpace(*m_env, "Current");
        Space outdated = test::builtSpace(*m_env, "Old");
        // Changing the recipe number in the record makes an existing build count as outdated; no
        // rebuild is involved.
        outdated.build->recipe = 0; // built by an older recipe
        const Space never = test::sampleSpace("Never");
        state.setSpaces({current, outdated, never});

        // Reads afresh on each call, so changes to the state made between the checks below are
        // seen.
        const auto rowOf = [&](const Space& space) { return SpaceStatus::read(state, space, currentDate()); };
        QCOMPARE(rowOf(current).rowText(), std::string("Not open"));
        QCOMPARE(rowOf(outdated).rowText(), std::string("Update ready"));
        QCOMPARE(rowOf(never).rowText(), std::string("Not open"));
        QVERIFY(!rowOf(current).busy && !rowOf(current).running);

        // Launching is marked by hand with no process started, which makes the Space busy though
        // it is not running.
        state.running().markLaunching(current.id);
        QCOMPARE(rowOf(current).rowText(), std::string("Opening\u2026"));
        QVERIFY(rowOf(current).busy);

        // A failed build falls back to the text the Space would have anyway, here that of an
        // outdated build.
        state.buildCommands().setBuildStates({{outdated.id, BuildState::failed("No space left", "")}});
        QCOMPARE(rowOf(outdated).rowText(), std::string("Update ready")); // a failed build is not busy
        QVERIFY(!rowOf(outdated).busy);
    }

    void readsARunningCopy()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        // The lock is reported before any copy runs, so the mark must wait until the copy is seen
        // running.
        state.setLockedSpaces({work.id});
        QVERIFY(!SpaceStatus::read(state, work, currentDate()).locked); // not running: no lock

        // A plain sleep stands for the copy: it carries the variables made for this Space, and the
        // monitor recognises it as that Space's copy. Its 30 seconds outlast the two waits below,
        // of at most 5 and 10 seconds.
        test::ChildProcess copy({"sleep", "30"}, test::copyVariables(work));
        QTRY_VERIFY_WITH_TIMEOUT(state.running().isRunning(work.id), 5000);
        auto row = SpaceStatus::read(state, work, currentDate());
        QVERIFY(row.running);
        QVERIFY(row.locked);
        QVERIFY(!row.busy);
        QCOMPARE(row.rowText(), std::string("Open"));

        // A build during a run changes the text but not the running flag, so both facts must stay
        // readable side by side.
        state.buildCommands().setBuildStates({{work.id, BuildState::building(BuildStep::prepare)}});
        row = SpaceStatus::read(state, work, currentDate());
        QCOMPARE(row.rowText(), std::string("Building\u2026"));
        QVERIFY(row.busy && row.running);
        // Clears the build state first; otherwise "Building…" would win and the memory figure
        // would not be shown.
        state.buildCommands().setBuildStates({});

        // Watching has to be switched on for this copy before a footprint can be expected, and the
        // first sample arrives later, hence the wait.
        state.running().setMemoryWatching(true, {{work.copyBundleID(), work.build->bundlePath}});
        QTRY_VERIFY_WITH_TIMEOUT(state.running().footprint(work.id).has_value(), 10000);
        row = SpaceStatus::read(state, work, currentDate());
        // The real size of the process cannot be known beforehand, so the expected text is made
        // from the footprint the state holds.
        QCOMPARE(row.rowText(), "Open \u00b7 " + platform::ByteCountFormatter::memoryString(
                                                     *state.running().footprint(work.id)));

        // The process itself is not ended here: marking the Space as stopping is enough to make it
        // busy.
        state.running().markStopping(work.id);
        QVERIFY(SpaceStatus::read(state, work, currentDate()).busy);
    }
};

// Creates an application object without a display. The waits above still need one to process
// events.
QTEST_GUILESS_MAIN(SpaceStatusTest)
#include "SpaceStatusTest.moc"
