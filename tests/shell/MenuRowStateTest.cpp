/*
 * Checks what a menu-bar row and a Set chip show, and what their clicks do. The first tests hand
 * plain facts and moments to static functions of MenuSpaceRowState, which pins each rule without a
 * process. Later ones store Spaces in an AppState and compare what read() derives before and after
 * a change to mutes, build states, locks or the running monitor. Where a copy must be running, a
 * real sleep process carries the variables of that Space's copy, and the test polls until the
 * monitor counts it. The action tests then watch the monitor's launching and stopping sets.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SpaceFixture.h"

#include "model/preferences/Preferences.h"
#include "platform/ByteCountFormatter.h"
#include "services/RunningMonitor.h"
#include "shell/MenuRowActions.h"
#include "shell/MenuSetChipState.h"
#include "shell/MenuSpaceRowState.h"
#include "state/AppState.h"

#include <limits>

using namespace ovl;
using namespace std::chrono_literals;
using Facts = MenuSpaceRowState::StatusFacts;

// The decisions of one menu-bar row, from plain facts and from a real state with
// real copies running.
class MenuRowStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    // The environment has to exist before a test builds a Space in it. Each AppState is a local of
    // its test, so it is gone by the time cleanup() drops the environment.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    // Together the rows fix the precedence: building, then running, then launching, then an update
    // for an outdated build, and "Not open" when none of these applies.
    void statusText_data()
    {
        QTest::addColumn<bool>("building");
        QTest::addColumn<bool>("running");
        QTest::addColumn<bool>("launching");
        QTest::addColumn<bool>("outdated");
        QTest::addColumn<bool>("hasBuild");
        QTest::addColumn<qint64>("footprint"); // -1: not sampled
        QTest::addColumn<QString>("expected");

        // A footprint of 5 MB is given as well, so the row also shows that a build hides the
        // memory figure.
        QTest::newRow("building wins over running")
            << true << true << false << false << true << qint64(5 << 20) << "Building\u2026";
        QTest::newRow("building wins over launching")
            << true << false << true << true << true << qint64(-1) << "Building\u2026";
        QTest::newRow("running, not sampled")
            << false << true << false << false << true << qint64(-1) << "Open";
        // 157286400 bytes are 150 × 1024 × 1024, so the text counts in binary megabytes; decimal
        // ones would give about 157. The Space is outdated too, which an open copy hides.
        QTest::newRow("running, sampled")
            << false << true << false << true << true << qint64(157286400) << "Open \u00b7 150 MB";
        // Zero is a real sample, unlike -1, so the memory part stays in the text.
        QTest::newRow("running, sampled zero")
            << false << true << false << false << true << qint64(0) << "Open \u00b7 Zero KB";
        QTest::newRow("launching") << false << false << true << true << true << qint64(-1) << "Opening\u2026";
        QTest::newRow("current") << false << false << false << false << true << qint64(-1) << "Not open";
        // Without a build there is nothing to update, so being outdated does not change the text.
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
        // The braces fill the facts by position. Five of them are bools, so a changed member order
        // would swap them without a compile error.
        Facts facts{building, running, launching, outdated, hasBuild, std::nullopt};
        // A negative footprint must stay an empty optional: cast to an unsigned type, -1 would
        // become an enormous sample.
        if (footprint >= 0)
            facts.footprint = static_cast<std::uint64_t>(footprint);
        QCOMPARE(QString::fromStdString(MenuSpaceRowState::statusFor(facts)), expected);
    }

    void memoryBeyondTheSignedRangeIsCapped()
    {
        // 2^63 - 1 bytes is just under 8 × 2^60, hence "8 EB". The largest unsigned value,
        // uncapped, would come out near 16 EB, or as -1 if read as signed.
        const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
        QCOMPARE(MenuSpaceRowState::memoryText(std::numeric_limits<std::uint64_t>::max()),
                 MenuSpaceRowState::memoryText(largest));
        QCOMPARE(MenuSpaceRowState::memoryText(largest), std::string("8 EB"));
    }

    void marksFollowTimeAndRunning()
    {
        // A fixed moment is passed as the current time, so the boundary cases do not depend on the
        // real clock.
        const Date at = test::dateAt(1750000000);
        QVERIFY(MenuSpaceRowState::isMuted(at + 1s, at));
        QVERIFY(MenuSpaceRowState::isMuted(distantFuture, at));
        QVERIFY(!MenuSpaceRowState::isMuted(at, at)); // ends exactly now
        QVERIFY(!MenuSpaceRowState::isMuted(at - 1s, at));
        QVERIFY(!MenuSpaceRowState::isMuted(std::nullopt, at));

        QVERIFY(MenuSpaceRowState::showsLock(true, true));
        QVERIFY(!MenuSpaceRowState::showsLock(true, false)); // reported locked, then quit
        QVERIFY(!MenuSpaceRowState::showsLock(false, true));
    }

    void redrawDelayFitsATimer()
    {
        const Date at = test::dateAt(1750000000);
        QCOMPARE(MenuSpaceRowState::delayUntil(at + 1500ms, at), 1500ms);
        // A fraction of a millisecond is rounded up. Cut to 0 ms, the redraw could come a
        // microsecond early and still find the mute in force.
        QCOMPARE(MenuSpaceRowState::delayUntil(at + std::chrono::microseconds(1), at), 1ms);
        QCOMPARE(MenuSpaceRowState::delayUntil(at - 1s, at), 0ms);
        // The cap is the largest int, 2147483647 ms or about 24.8 days, so a far-off end cannot
        // overflow an int interval.
        QCOMPARE(MenuSpaceRowState::delayUntil(distantFuture, at),
                 std::chrono::milliseconds(std::numeric_limits<int>::max()));
    }

    void readsKeyCapsOnlyWhileSpaceShortcutsAreOn()
    {
        AppState state;
        Space withKey = test::sampleSpace("Work");
        withKey.hotKey = KeyCombo{18, KeyCombo::optionKey | KeyCombo::cmdKey, "1"};
        const Space without = test::sampleSpace("Home");
        state.setSpaces({withKey, without});

        QCOMPARE(MenuSpaceRowState::read(state, withKey, currentDate()).keycaps, withKey.hotKey->keycaps());
        QVERIFY(MenuSpaceRowState::read(state, without, currentDate()).keycaps.empty());
        // The Space keeps its hotKey; the preference alone hides the caps.
        state.prefs().setSpaceShortcutsEnabled(false);
        QVERIFY(MenuSpaceRowState::read(state, withKey, currentDate()).keycaps.empty());
    }

    void readsMuteAndItsEnd()
    {
        AppState state;
        Space space = test::sampleSpace("Work");
        const Date until = currentDate() + 10min;
        space.mutedUntil = until;
        state.setSpaces({space});
        auto row = MenuSpaceRowState::read(state, space, currentDate());
        QVERIFY(row.muted);
        QCOMPARE(row.nextMuteEnd, std::optional<Date>(until));

        // The time is an argument of read(), so the test passes the end of the mute by handing
        // over a later moment instead of waiting ten minutes.
        row = MenuSpaceRowState::read(state, space, until + 1s);
        QVERIFY(!row.muted);
        QVERIFY(!row.nextMuteEnd);
    }

    void readsAStoppedSpace()
    {
        AppState state;
        Space current = test::builtSpace(*m_env, "Current");
        Space outdated = test::builtSpace(*m_env, "Old");
        outdated.build->recipe = 0; // built by an older recipe
        const Space never = test::sampleSpace("Never");
        state.setSpaces({current, outdated, never});

        // Reads the row afresh on each call, so the checks below see every change made to the
        // state in between.
        const auto rowOf = [&](const Space& space) {
            return MenuSpaceRowState::read(state, space, currentDate());
        };
        QCOMPARE(rowOf(current).statusText, std::string("Not open"));
        QCOMPARE(rowOf(outdated).statusText, std::string("Update ready"));
        QCOMPARE(rowOf(never).statusText, std::string("Not open"));
        QVERIFY(!rowOf(current).busy && !rowOf(current).running);

        // Marks the launch directly in the monitor; no process is started, so the row is busy
        // without running.
        state.running().markLaunching(current.id);
        QCOMPARE(rowOf(current).statusText, std::string("Opening\u2026"));
        QVERIFY(rowOf(current).busy);

        state.setBuildStates({{outdated.id, AppState::BuildState::failed("No space left", "")}});
        QCOMPARE(rowOf(outdated).statusText, std::string("Update ready")); // a failed build is not busy
        QVERIFY(!rowOf(outdated).busy);
    }

    void readsARunningCopy()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        state.setLockedSpaces({work.id});
        QVERIFY(!MenuSpaceRowState::read(state, work, currentDate()).locked); // not running: no lock

        // The child is a plain sleep. The copy's variables in its environment are what tie it to
        // the Space.
        test::ChildProcess copy({"sleep", "30"}, test::copyVariables(work));
        QTRY_VERIFY_WITH_TIMEOUT(state.running().isRunning(work.id), 5000);
        auto row = MenuSpaceRowState::read(state, work, currentDate());
        QVERIFY(row.running);
        QVERIFY(row.locked);
        QVERIFY(!row.busy);
        QCOMPARE(row.statusText, std::string("Open"));

        // The text follows the build while the copy is still open, so busy and running are true
        // together.
        state.setBuildStates({{work.id, AppState::BuildState::building(BuildStep::prepare)}});
        row = MenuSpaceRowState::read(state, work, currentDate());
        QCOMPARE(row.statusText, std::string("Building\u2026"));
        QVERIFY(row.busy && row.running);
        // Cleared again, because "Building" would hide the memory text checked below.
        state.setBuildStates({});

        state.running().setMemoryWatching(true, {{work.copyBundleID(), work.build->bundlePath}});
        QTRY_VERIFY_WITH_TIMEOUT(state.running().footprint(work.id).has_value(), 10000);
        row = MenuSpaceRowState::read(state, work, currentDate());
        // The expected text is built from the monitor's own sample, since the size of a real
        // process differs from run to run.
        QCOMPARE(row.statusText, "Open \u00b7 " + platform::ByteCountFormatter::memoryString(
                                                      *state.running().footprint(work.id)));

        // Stopping makes the row busy at once, before the process has ended.
        state.running().markStopping(work.id);
        QVERIFY(MenuSpaceRowState::read(state, work, currentDate()).busy);
    }

    void rowTapClosesFirstThenOpens()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        std::vector<std::string> steps;
        // The callback notes whether the launch was already marked when it ran. Had the Space been
        // opened first, the step would read "close after open".
        MenuRowActions::openSpace(state, work.id, [&] {
            steps.push_back(state.running().launching().count(work.copyBundleID()) ? "close after open"
                                                                                   : "close");
        });
        QTRY_VERIFY(state.running().launching().count(work.copyBundleID()));
        QCOMPARE(steps, std::vector<std::string>{"close"});
        // Looked up in the state again, because the local work is a copy taken before the opening.
        QVERIFY(state.spaceWithID(work.id)->lastOpenedAt);
    }

    void playOpensAStoppedSpace()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        // The last argument tells how the row was drawn. False means not running, so the click
        // opens the Space.
        MenuRowActions::playOrStop(state, work.id, false);
        QTRY_VERIFY(state.running().launching().count(work.copyBundleID()));
    }

    void stopAsksEachProcessToQuitWithoutWaiting()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        test::ChildProcess first({"sleep", "30"}, test::copyVariables(work));
        test::ChildProcess second({"sleep", "30"}, test::copyVariables(work));
        // The comma expression refreshes the monitor on each poll and then tests the count. Both
        // processes carry the same variables, so they are two running apps of one Space.
        QTRY_VERIFY_WITH_TIMEOUT(
            (state.running().refresh(), state.running().runningApps(work.id).size() == 2), 5000);

        MenuRowActions::playOrStop(state, work.id, true);
        // Checked straight after the call, with no wait between, so the stop is marked before
        // either process is known to have ended.
        QVERIFY(state.running().stopping().count(work.copyBundleID()));
        // Each child would sleep for 30 seconds, so an end within these waits comes from the
        // request to quit.
        QVERIFY(first.wait(5s).has_value());
        QVERIFY(second.wait(5s).has_value());
    }

    void stopOfACopyAlreadyGoneDoesNothing()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        // Drawn as running, but the copy has quit since: nothing to stop, and the
        // Space must not be opened instead.
        MenuRowActions::playOrStop(state, work.id, true);
        QVERIFY(state.running().stopping().empty());
        // An opening starts a little after its click, so the event loop gets time to run before
        // the test concludes that none was started.
        QTest::qWait(200);
        QVERIFY(state.running().launching().empty());
        QVERIFY(!state.spaceWithID(work.id)->lastOpenedAt);
    }

    void stopOfADeletedSpaceLeavesItsCopyAlone()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        test::ChildProcess copy({"sleep", "30"}, test::copyVariables(work));
        QTRY_VERIFY_WITH_TIMEOUT(state.running().isRunning(work.id), 5000);
        // Takes the Space out of the state while its process keeps running, as when it is deleted
        // with the menu still drawn.
        state.setSpaces({});

        MenuRowActions::playOrStop(state, work.id, true);
        QVERIFY(state.running().stopping().empty());
        // No value after 300 ms means the child is still alive.
        QVERIFY(!copy.wait(300ms).has_value());
    }

    void chipsTakeTheSetsMenuOrder()
    {
        // The order number decides first and the date breaks ties: Older and Newer share 0, Later
        // has 1. By date alone the result would be Older, Later, Newer.
        const SpaceSet later = test::sampleSet("Later", 1, 1600000000);
        const SpaceSet newer = test::sampleSet("Newer", 0, 1700000000);
        const SpaceSet older = test::sampleSet("Older", 0, 1500000000);
        std::vector<std::string> names;
        for (const auto& chip : MenuSetChipState::chips({later, newer, older}, std::nullopt))
            names.push_back(chip.set.name);
        QCOMPARE(names, (std::vector<std::string>{"Older", "Newer", "Later"}));
        QVERIFY(MenuSetChipState::chips({}, std::nullopt).empty());
    }

    void chipTextsTellWhatAClickDoes()
    {
        const SpaceSet day = test::sampleSet("Day");
        const SpaceSet night = test::sampleSet("Night");
        const SetFocus onDay{day.id, SetFocus::Source::Manual, test::dateAt(1750000000), {}};

        const auto focused = MenuSetChipState::make(day, onDay);
        QVERIFY(focused.focused);
        QCOMPARE(focused.helpText, std::string("Stop focusing on Day"));
        QCOMPARE(focused.accessibleName, std::string("Stop focusing on Day"));

        // An unfocused chip reads the same whether another Set holds the focus or none does.
        for (const auto& focus : {std::optional<SetFocus>(onDay), std::optional<SetFocus>()}) {
            const auto other = MenuSetChipState::make(night, focus);
            QVERIFY(!other.focused);
            QCOMPARE(other.helpText, std::string("Focus on Night: open its Spaces and quiet the rest"));
            QCOMPARE(other.accessibleName, std::string("Focus on Night"));
        }
    }
};

// No widget is created here, so a core application is enough; its event loop drives the polling
// waits.
QTEST_GUILESS_MAIN(MenuRowStateTest)
#include "MenuRowStateTest.moc"
