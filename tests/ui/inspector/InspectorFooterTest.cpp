/*
 * Checks the card by clicking its buttons through a harness and reading back the panels, alerts,
 * Spaces and build states that follow. Each test makes its own harness, so nothing carries over
 * from one test to the next, and the card has to be shown for a Space before its widgets are
 * looked up by name. The texts are also asked for directly, through builtFrom and bringOverTitle,
 * so that what the functions decide and what the card shows are held to the same expectation.
 * Effects that may arrive through the event loop are polled for.
 */
#include "CardHarness.h"
#include "QtTestSupport.h"
#include "RunningCopy.h"

#include "services/RunningMonitor.h"
#include "state/BuildCommands.h"
#include "ui/actions/DataActions.h"
#include "ui/actions/DeleteActions.h"
#include "ui/foundation/RowText.h"
#include "ui/inspector/InspectorFooter.h"
#include "ui/inspector/InspectorSections.h"

#include <QPushButton>

using namespace ovl;
namespace footer = inspector_footer;
using namespace std::chrono_literals;

// The "Copy" card: where the copy was built from and the actions on the copy and
// the Space, each through the Space's own action.
class InspectorFooterTest : public QObject {
    Q_OBJECT

private slots:
    void aSpaceNeverBuiltOffersAllButShowingItsCopy()
    {
        test::CardHarness harness;
        const Space space = test::sampleSpace("Work");
        harness.show(makeFooter, space);

        // Visibility is asked relative to the card, so the answer does not depend on whether the
        // card's window is on screen.
        QVERIFY(!harness.find<RowText>("builtFrom")->isVisibleTo(harness.card()));
        QVERIFY(!harness.find("showInFinder")->isEnabled());
        for (const char* name : {"duplicate", "backUp", "copyData", "rebuild", "delete"})
            QVERIFY2(harness.find(QString::fromLatin1(name))->isEnabled(), name);
        harness.shoot(QStringLiteral("footer-never-built"));

        harness.find("backUp")->click();
        harness.find("copyData")->click();
        // There is no wait here, so both panels must be recorded by the time click returns.
        // Comparing the whole list also fixes their order and number.
        QCOMPARE(harness.dialogs().panels,
                 (std::vector<FilePanel>{backUpPanel(space), copyDataPanel(space)}));

        // Closing the confirmation without an answer deletes nothing.
        harness.find("delete")->click();
        // The size is awaited first, because front on an empty list would be undefined.
        QTRY_COMPARE(harness.dialogs().alerts.size(), std::size_t(1));
        QCOMPARE(harness.dialogs().alerts.front(), deleteConfirmation({space}));
        QCOMPARE(harness.state().spaces().size(), std::size_t(1));

        harness.find("duplicate")->click();
        // One Space was stored until now, so two means exactly one duplicate.
        QTRY_COMPARE(harness.state().spaces().size(), std::size_t(2));

        // Its original app is gone: the build fails, and may be tried again.
        harness.find("rebuild")->click();
        // The count comes first because at throws while the Space has no build state yet. The wait
        // ends when a state is there and no longer building.
        QTRY_VERIFY(harness.state().buildCommands().buildStates().count(space.id) &&
                    !harness.state().buildCommands().buildStates().at(space.id).isBuilding());
        QVERIFY(harness.find("rebuild")->isEnabled());
    }

    void builtFromTellsTheVersionWhenAndWhichCopy()
    {
        test::CardHarness harness;
        Space space = harness.builtSpace("Work");
        const QString copyID =
            QStringLiteral("com.quillfen.Ombrivel.space.") + QString::fromStdString(space.shortID());
        const Date builtAt = space.build->builtAt;
        // The moment of viewing is an argument, so no time has to pass: 30 seconds after the build
        // reads "Just now", 2 hours after it "2 hours ago".
        const auto soon = footer::builtFrom(space, builtAt + 30s);
        QVERIFY(soon);
        QCOMPARE(soon->title, QStringLiteral("Built from Slack 1.0"));
        QCOMPARE(soon->detail, QStringLiteral("Just now \u00b7 ") + copyID);
        QCOMPARE(footer::builtFrom(space, builtAt + 2h)->detail,
                 QStringLiteral("2 hours ago \u00b7 ") + copyID);

        harness.show(makeFooter, space);
        auto* builtFrom = harness.find<RowText>("builtFrom");
        QVERIFY(builtFrom->isVisibleTo(harness.card()));
        QCOMPARE(builtFrom->title(), QStringLiteral("Built from Slack 1.0"));
        // No moment is passed in here, so only the end of the detail is compared and the time
        // words are left open.
        QVERIFY(builtFrom->detail()->endsWith(copyID));
        QVERIFY(harness.find("showInFinder")->isEnabled());

        harness.find("rebuild")->click();
        // Both conditions are needed: a settled harness alone could also be one where the build
        // has not begun.
        QVERIFY(QTest::qWaitFor([&] { return harness.settled() && harness.builds() == 1; }, 10000));
        // The new build shows.
        QCOMPARE(harness.find<RowText>("builtFrom")->detail()->left(8), QStringLiteral("Just now"));
        harness.shoot(QStringLiteral("footer-built"));
    }

    void rebuildWaitsWhileTheCopyIsBuiltOrRuns()
    {
        test::CardHarness harness;
        const Space space = harness.builtSpace("Work");
        harness.show(makeFooter, space);
        // The pointer is kept through all the changes below, so the test relies on the card
        // updating this button in place.
        auto* rebuild = harness.find("rebuild");

        // No build runs: the state is set by hand, and the button must follow before the call
        // returns.
        harness.state().buildCommands().setBuildStates(
            {{space.id, BuildState::building(BuildStep::prepare)}});
        QVERIFY(!rebuild->isEnabled());
        harness.state().buildCommands().setBuildStates({{space.id, BuildState::failed("Stopped.", "")}});
        QVERIFY(rebuild->isEnabled());
        harness.state().buildCommands().setBuildStates({});

        // Waiting for a rebuild does not matter while the copy runs: it follows the quit.
        auto copy = test::startRunningCopy(harness.state(), space);
        QVERIFY(copy);
        // Starts from the Space as stored now, so the update changes nothing but the flag.
        Space waiting = harness.stored();
        waiting.needsRebuild = true;
        harness.state().updateSpace(waiting, false);
        QVERIFY(!rebuild->isEnabled());
        // Letting go of the handle ends the copy; the wait that follows gives the monitor time to
        // notice.
        copy.reset();
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The comma refreshes the monitor on each poll and returns the second operand
                // alone.
                return harness.state().running().refresh(), !harness.state().running().isRunning(space.id);
            },
            5000));
        harness.redraw();
        QVERIFY(rebuild->isEnabled());
    }

    // In the native rows the separate tools flag decides; in the Electron rows that flag is off
    // and the bundle id decides. One id appears with both engines, so the id alone is not enough.
    void bringingSettingsOverIsOfferedOnlyWhenSomethingCanCome_data()
    {
        QTest::addColumn<QString>("bundleID");
        QTest::addColumn<AppEngine>("engine");
        QTest::addColumn<bool>("separateTools");
        QTest::addColumn<QString>("title"); // empty: no button

        QTest::newRow("native, tools separate") << "com.microsoft.VSCode" << AppEngine::Native << true
                                                << "Bring Over Settings from Claude Code, Codex and gh\u2026";
        QTest::newRow("native, tools shared") << "com.microsoft.VSCode" << AppEngine::Native << false << "";
        QTest::newRow("electron app with settings") << "com.microsoft.VSCode" << AppEngine::Electron << false
                                                    << "Bring Over Settings from Code\u2026";
        QTest::newRow("electron app without") << "com.example.code" << AppEngine::Electron << false << "";
    }

    void bringingSettingsOverIsOfferedOnlyWhenSomethingCanCome()
    {
        QFETCH(QString, bundleID);
        QFETCH(AppEngine, engine);
        QFETCH(bool, separateTools);
        QFETCH(QString, title);

        test::CardHarness harness;
        // The second argument is the app's name, which ends the Electron title: "Code" gives
        // "Bring Over Settings from Code…".
        Space space = test::sampleSpace("Work", "Code");
        space.source.bundleID = bundleID.toStdString();
        space.engine = engine;
        space.options.separateCommandLineTools = separateTools;
        harness.show(makeFooter, space);
        // The button exists even when nothing is offered and is then hidden, so the lookup works
        // for each row.
        auto* bringOver = harness.find<QPushButton>("bringOver");
        QCOMPARE(bringOver->isVisibleTo(harness.card()), !title.isEmpty());
        // An empty title in the row stands for nullopt from the function, not for an empty string.
        if (!title.isEmpty()) {
            QCOMPARE(bringOver->accessibleName(), title);
            QCOMPARE(footer::bringOverTitle(space), std::optional(title));
        } else
            QCOMPARE(footer::bringOverTitle(space), std::nullopt);
    }
};

QTEST_MAIN(InspectorFooterTest)
#include "InspectorFooterTest.moc"
