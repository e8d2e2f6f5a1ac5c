/*
 * Drives the shortcut card with key presses in an active window and follows each combination from
 * the recorder into the stored Space. The single test first offers a combination the switcher
 * already holds, then a free one. Hot keys belong to a shared center, so cleanup unregisters them
 * after each test function.
 */
#include "CardHarness.h"
#include "KeyPresses.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"

#include "model/preferences/Preferences.h"
#include "services/HotKeyCenter.h"
#include "ui/foundation/ShortcutRecordButton.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/inspector/InspectorSections.h"
#include "ui/inspector/ShortcutSection.h"

#include <QTest>

using namespace ovl;

// A shortcut recorded in the inspector goes through the card's check and, once taken,
// is stored and saved for the desktop to deliver.
class ShortcutRecordingTest : public QObject {
    Q_OBJECT

    static void press(const char* keys)
    {
        // pressKeys answers with a failure text, empty on success, and that text becomes the
        // test's message.
        const auto failure = test::pressKeys(keys);
        QVERIFY2(failure.empty(), failure.c_str());
    }

private slots:
    void init() { OVL_QREQUIRE_DISPLAY(); }
    void cleanup() { HotKeyCenter::shared().unregisterAll(); }

    void theCheckRefusesThenARecordingIsStored()
    {
        const KeyCombo optionCommandK{40, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "K"};
        const KeyCombo optionCommandJ{38, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "J"};
        test::CardHarness bench;
        const Space work = test::sampleSpace("Work", "Mail");
        bench.state().setSpaces({work});
        bench.state().prefs().setSwitcherShortcut(optionCommandK);
        // Off in the preferences, a Space's shortcut is still recorded and kept.
        bench.state().prefs().setSpaceShortcutsEnabled(false);
        ShortcutSection* card = bench.make<ShortcutSection>(work.id, makeShortcutSection);
        // Key presses go to the active window, so recording starts only once the card's window is
        // active.
        card->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(card->window()));

        QTest::mouseClick(card->recorder()->recordButton(), Qt::LeftButton);
        QVERIFY(card->recorder()->isRecording());
        press("ctrl+alt+k"); // Command-Option-K, the switcher's
        QTRY_COMPARE(card->recorder()->message(), QStringLiteral("That opens the switcher."));
        // A refusal keeps the recorder listening, which is why the next press needs no second
        // click.
        QVERIFY(card->recorder()->isRecording());
        QVERIFY(!bench.state().spaceWithID(work.id)->hotKey);
        QTest::qWait(300); // the complaint fades in
        bench.shoot("shortcut-refused");

        press("ctrl+alt+j");
        QTRY_VERIFY(!card->recorder()->isRecording());
        QCOMPARE(bench.state().spaceWithID(work.id)->hotKey, std::optional(optionCommandJ));
        // A newly built AppState knows only what was saved, so this comparison shows that the
        // shortcut was written out, not just held in memory.
        QCOMPARE(AppState().spaceWithID(work.id)->hotKey, std::optional(optionCommandJ));
        // Storing a shortcut must not ask for a new build of the copy.
        QVERIFY(!bench.state().spaceWithID(work.id)->needsRebuild);
        QCOMPARE(card->recorder()->combo(), std::optional(optionCommandJ));
        bench.shoot("shortcut");
    }
};

QTEST_MAIN(ShortcutRecordingTest)
#include "ShortcutRecordingTest.moc"
