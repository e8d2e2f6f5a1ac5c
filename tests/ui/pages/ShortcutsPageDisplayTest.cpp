/*
 * Drives a shortcut through its whole path: key presses sent to the desktop are recorded by the
 * row's recorder, stored as the Space's hotKey, registered with HotKeyCenter, and finally
 * delivered to open the Space. The same keys are pressed twice, first to record and then to use,
 * so the registration must be in place before the second press.
 */
#include "KeyPresses.h"
#include "PageHost.h"
#include "QtTestSupport.h"
#include "SampleSpaces.h"
#include "StateTestCase.h"

#include "services/HotKeyCenter.h"
#include "state/AppState.h"
#include "ui/foundation/ShortcutRecordButton.h"
#include "ui/foundation/ShortcutRecorder.h"
#include "ui/pages/ShortcutsPage.h"

using namespace ovl;

// A shortcut recorded on the Shortcuts page is one the desktop delivers: pressing it
// opens the Space.
class ShortcutsPageDisplayTest : public test::StateTestCase {
    Q_OBJECT

    static void press(const char* keys)
    {
        const auto failure = test::pressKeys(keys);
        // The failure text is empty when the keys were sent. On failure the macro returns from
        // this helper only, not from the test that called it.
        QVERIFY2(failure.empty(), failure.c_str());
    }

protected:
    void setUpCase() override { OVL_QREQUIRE_DISPLAY(); }
    // The registrations are held by a shared object and not by the test's state, so they are
    // dropped here.
    void tearDownCase() override { HotKeyCenter::shared().unregisterAll(); }

private slots:
    void aRecordedShortcutOpensItsSpace()
    {
        // The Space's app is not installed here, so opening it ends in its alert,
        // which shows the press reached it.
        Space work = test::sampleSpace("Work", "Mail");
        work.source.path = (m_env->root() / "Missing.app").string();
        m_state->setSpaces({work});
        auto* page = new ShortcutsPage(*m_state, [] {});
        test::PageHost host(AppPage::shortcuts, page);
        host.window().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&host.window(), ovl::test::kWindowWait));

        QWidget* row = page->body()->findChild<QWidget*>("spaceRow");
        auto* recorder = row->findChild<ShortcutRecorder*>();
        QTest::mouseClick(recorder->recordButton(), Qt::LeftButton);
        QVERIFY(recorder->isRecording());
        press("ctrl+alt+k"); // Command-Option-K
        // The pressed Ctrl is stored as Command and Alt as Option, with 40 as the code for K.
        const KeyCombo combo{40, KeyCombo::kCmdKey | KeyCombo::kOptionKey, "K"};
        QTRY_COMPARE(m_state->spaceWithID(work.id)->hotKey, std::optional(combo));
        QTRY_VERIFY(HotKeyCenter::shared().registrations().size() >= 1);
        host.shoot("shortcuts");

        // No alert yet means the first press was only recorded, so the alert below comes from the
        // second.
        QVERIFY(!m_state->alert());
        press("ctrl+alt+k");
        QTRY_VERIFY(m_state->alert());
        QCOMPARE(QString::fromStdString(m_state->alert()->title),
                 QStringLiteral("Couldn\u2019t open Mail \u00B7 Work"));
    }
};

QTEST_MAIN(ShortcutsPageDisplayTest)
#include "ShortcutsPageDisplayTest.moc"
