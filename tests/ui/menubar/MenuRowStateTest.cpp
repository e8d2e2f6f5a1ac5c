/*
 * Calls the functions behind a row's click and its play and stop button directly, without a
 * widget, and checks the plain data a chip is drawn from. A test stores a Space in its own
 * AppState, calls the action with the Space's ID and reads the outcome from the monitor's
 * launching and stopping marks and the Space's last-opened date. Where a copy must run, sleeping
 * child processes stand in for it.
 */
#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SpaceFixture.h"

#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "ui/menubar/MenuRowActions.h"
#include "ui/menubar/MenuSetChipState.h"

using namespace ovl;
using namespace std::chrono_literals;

// What clicking a menu-bar row or Set chip does and what a chip says, with a real
// state and real copies running.
class MenuRowStateTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestEnvironment> m_env;

private slots:
    // Qt runs init() and cleanup() around each test function. A test's AppState is a local, so it
    // is gone before cleanup() removes the environment.
    void init() { m_env = std::make_unique<test::TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void rowTapClosesFirstThenOpens()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        std::vector<std::string> steps;
        // The callback looks at the launch mark at the moment of closing. Had the opening come
        // first, the step would read "close after open" and the comparison below would fail.
        MenuRowActions::openSpace(state, work.id, [&] {
            steps.push_back(state.running().launching().count(work.copyBundleID()) ? "close after open"
                                                                                   : "close");
        });
        QTRY_VERIFY(state.running().launching().count(work.copyBundleID()));
        QCOMPARE(steps, std::vector<std::string>{"close"});
        QVERIFY(state.spaceWithID(work.id)->lastOpenedAt);
    }

    void playOpensAStoppedSpace()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        // The last argument says whether the row was drawn as running; false asks for the Space to
        // be opened.
        MenuRowActions::playOrStop(state, work.id, false);
        QTRY_VERIFY(state.running().launching().count(work.copyBundleID()));
    }

    void stopAsksEachProcessToQuitWithoutWaiting()
    {
        AppState state;
        const Space work = test::builtSpace(*m_env, "Work");
        state.setSpaces({work});
        // The environment variables tie a plain sleep to the Space, so the monitor counts it as
        // one of its copies. Two of them check that a stop reaches each process.
        test::ChildProcess first({"sleep", "30"}, test::copyVariables(work));
        test::ChildProcess second({"sleep", "30"}, test::copyVariables(work));
        // The comma expression refreshes the monitor on each poll before counting, so the wait
        // ends when both processes have been found.
        QTRY_VERIFY_WITH_TIMEOUT(
            (state.running().refresh(), state.running().runningApps(work.id).size() == 2), 5000);

        MenuRowActions::playOrStop(state, work.id, true);
        // The mark is set by the time the call returns; waiting for the processes to end is left
        // to the test.
        QVERIFY(state.running().stopping().count(work.copyBundleID()));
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
        // Something that must not happen can't be polled for, so the event loop runs for a moment
        // to let a late opening show itself.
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
        // The copy goes on running while its Space leaves the state, so the ID no longer leads to
        // a record.
        state.setSpaces({});

        MenuRowActions::playOrStop(state, work.id, true);
        QVERIFY(state.running().stopping().empty());
        // An empty result means the process had not ended within the 300 ms.
        QVERIFY(!copy.wait(300ms).has_value());
    }

    void chipsTakeTheSetsMenuOrder()
    {
        // The order number decides first and the date breaks ties: Older and Newer share 0, so the
        // earlier date leads. Later has 1 and comes last, although its date lies between the other
        // two.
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

        // Night is out of focus in two ways, with the focus on Day and with no focus at all, and
        // the texts are the same for both.
        for (const auto& focus : {std::optional<SetFocus>(onDay), std::optional<SetFocus>()}) {
            const auto other = MenuSetChipState::make(night, focus);
            QVERIFY(!other.focused);
            QCOMPARE(other.helpText, std::string("Focus on Night: open its Spaces and quiet the rest"));
            QCOMPARE(other.accessibleName, std::string("Focus on Night"));
        }
    }
};

// No widget is created here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(MenuRowStateTest)
#include "MenuRowStateTest.moc"
