#include "ChildProcess.h"
#include "QtTestSupport.h"
#include "SpaceCopy.h"
#include "XDisplayTools.h"

#include "model/lock/SpaceLock.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/LockCommands.h"
#include "ui/inspector/InspectorRules.h"
#include "ui/models/SpaceStatus.h"
#include "ui/spaces/SpaceCardLook.h"

#include <QTest>

using namespace ovl;

// Ombrivel knows from the copies' own words on the bus whether the runtime library acts
// in them. A copy whose library never speaks is shown with its problem, and never as
// lockable: locking could not cover it.
class UnprotectedCopyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(qEnvironmentVariableIsSet("DISPLAY"));
        test::waitForWindowManager(OVL_XCB_PROBE);
    }

    void aCopyWhoseLibraryNeverAnswersIsShownUnprotectedNeverLockable()
    {
        test::TestEnvironment env;
        test::SpaceCopy guarded("6A1F4E2B-93C7-4D0E-8B5A-2C9D7E1F3A40", "Work");
        test::SpaceCopy bare("1B2C3D4E-5F60-4718-8A9B-0C1D2E3F4A5B", "Home");
        for (test::SpaceCopy* copy : {&guarded, &bare}) {
            copy->space.lock = SpaceLock{};
            copy->space.lock->method = SpaceLock::Method::Pin;
            // The copy itself starts open, so that its window shows.
            copy->setLock(R"({"enabled":false})");
        }
        // The library never loads into this one, as in a program that clears its
        // environment or is linked statically.
        bare.extraEnvironment["LD_PRELOAD"] = "";
        // Run from inside their copies, the probes are the copies whose reports count,
        // so silence means something.
        const auto guardedProgram = guarded.holdProgram(OVL_XCB_PROBE);
        const auto bareProgram = bare.holdProgram(OVL_XCB_PROBE);

        AppState state;
        state.lockCommands().setLibraryAnswerTime(std::chrono::seconds(3));
        state.setSpaces({guarded.space, bare.space});
        auto withLibrary = guarded.start(guardedProgram, {"normal:300x200:Guarded"});
        auto without = bare.start(bareProgram, {"normal:300x200:Bare"});
        QTRY_VERIFY_WITH_TIMEOUT((state.running().refresh(), state.running().isRunning(guarded.space.id) &&
                                                                 state.running().isRunning(bare.space.id)),
                                 10000);
        QTRY_VERIFY_WITH_TIMEOUT(state.lockCommands().unprotectedCopies().count(bare.space.id) == 1, 15000);
        QVERIFY(!state.lockCommands().unprotectedCopies().count(guarded.space.id));
        const auto lockable = state.lockCommands().lockableRunningSpaces();
        QCOMPARE(lockable.size(), std::size_t(1));
        QCOMPARE(lockable.front().id, guarded.space.id);

        const SpaceCardLook bareLook =
            SpaceCardLook::of(bare.space, SpaceStatus::read(state, bare.space, currentDate()));
        QCOMPARE(bareLook.statusText, QStringLiteral("Can\u2019t be labelled or locked"));
        QCOMPARE(bareLook.lock, SpaceCardLook::LockMark::none);
        const SpaceCardLook guardedLook =
            SpaceCardLook::of(guarded.space, SpaceStatus::read(state, guarded.space, currentDate()));
        QCOMPARE(guardedLook.lock, SpaceCardLook::LockMark::lockSymbol);
        const auto card =
            InspectorRules::statusCard(bare.space, InspectorRules::statusInputs(bare.space, state));
        QVERIFY(card);
        QCOMPARE(card->kind, InspectorRules::StatusKind::unprotected);
        // The guarded copy, built from a program held in its copy, may have other things
        // to say, but never this.
        const auto guardedCard =
            InspectorRules::statusCard(guarded.space, InspectorRules::statusInputs(guarded.space, state));
        QVERIFY(!guardedCard || guardedCard->kind != InspectorRules::StatusKind::unprotected);

        // Once it quits, nothing is left to say about it.
        without.reset();
        QTRY_VERIFY_WITH_TIMEOUT(
            (state.running().refresh(), state.lockCommands().unprotectedCopies().empty()), 10000);
    }
};

QTEST_MAIN(UnprotectedCopyTest)
#include "UnprotectedCopyTest.moc"
