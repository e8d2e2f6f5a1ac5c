/*
 * Drives a ShortcutRecorder in a live window with simulated key presses and checks what it stores,
 * refuses or leaves alone. setUpCase registers the application's hot keys and shows a window
 * holding the recorder; a case then clicks the record button, presses keys and reads the outcome
 * from the edited signal, message() and isRecording(). HotKeyCenter is shared by the whole
 * process, so its list of registrations shows whether recording took the hot keys down and put
 * them back, and tearDownCase has to empty it again.
 */
#include "KeyPresses.h"
#include "QtTestSupport.h"
#include "StateTestCase.h"

#include "model/preferences/Preferences.h"
#include "services/HotKeyCenter.h"
#include "state/AppState.h"
#include "ui/foundation/ShortcutRecordButton.h"
#include "ui/foundation/ShortcutRecorder.h"

#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <xcb/xcb.h>

#include <memory>

using namespace ovl;

// QSignalSpy keeps signal arguments as QVariants; this lets the tests read the optional
// combination back with value<>(). The macro must stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<ovl::KeyCombo>)

namespace {

// QVERIFY2 leaves only this helper when a press fails: the test is marked as failed, but the
// caller still runs its next line.
void press(const char* keys)
{
    const auto failure = test::pressKeys(keys);
    QVERIFY2(failure.empty(), failure.c_str());
}

// Another program holding a combination on the same display.
class OtherClientGrab {
public:
    // Opens a connection of its own, because the X server counts conflicts between clients and
    // would let the same client grab a key twice. The grab sits on the root window, so it holds
    // whichever window has the focus.
    OtherClientGrab(std::uint16_t modifiers, const char* keysymName)
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        auto cookie = xcb_grab_key_checked(m_connection, 1, root, modifiers,
                                           static_cast<xcb_keycode_t>(test::keycodeOf(keysymName)),
                                           XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's answer, so the grab is either in place or refused before the
        // constructor returns. A null error means it was granted.
        xcb_generic_error_t* error = xcb_request_check(m_connection, cookie);
        held = error == nullptr;
        std::free(error);
    }
    // Closing the connection also releases the grab, so the combination is taken just as long as
    // this object lives.
    ~OtherClientGrab() { xcb_disconnect(m_connection); }

    bool held = false;

private:
    xcb_connection_t* m_connection;
};

} // namespace

class ShortcutRecorderDisplayTest : public test::StateTestCase {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    // Owned by m_window once the layout has taken it in, so it must not be used after m_window is
    // reset.
    ShortcutRecorder* m_recorder = nullptr;
    int m_appShortcuts = 0;

    // Starts recording in a window that has the focus, as after a click.
    void startRecording()
    {
        // Key presses go to the window with the focus, so recording must not start before this one
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), ovl::test::kWindowWait));
        QTest::mouseClick(m_recorder->recordButton(), Qt::LeftButton);
        QVERIFY(m_recorder->isRecording());
    }

protected:
    void setUpCase() override
    {
        OVL_QREQUIRE_DISPLAY();
        m_state->registerHotKeys(); // the switcher's Control+Alt+0, among others
        // Without this check, the later tests for an empty list while recording could pass with
        // nothing ever having been registered.
        QVERIFY(!HotKeyCenter::shared().registrations().empty());
        m_window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_window.get());
        m_recorder = new ShortcutRecorder(*m_state, {});
        layout->addWidget(m_recorder);
        // A shortcut of the window itself, such as a menu's Quit.
        auto* quit = new QAction(m_window.get());
        quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
        m_window->addAction(quit);
        m_appShortcuts = 0;
        connect(quit, &QAction::triggered, this, [this] { ++m_appShortcuts; });
        m_window->show();
        m_window->activateWindow();
    }
    void tearDownCase() override
    {
        // Hiding a recorder in mid-recording registers the hot keys again, so the window goes
        // first and unregisterAll clears whatever is left.
        m_window.reset();
        HotKeyCenter::shared().unregisterAll();
    }

private slots:
    void aTypedCombinationIsStoredInTheRegistrysForm()
    {
        QSignalSpy edited(m_recorder, &ShortcutRecorder::edited);
        startRecording();
        // Ombrivel's own hot keys are off while it records.
        QVERIFY(HotKeyCenter::shared().registrations().empty());

        press("ctrl+alt+5");
        QTRY_COMPARE(edited.size(), 1);
        // Ctrl is stored as the Cmd bit and Alt as the Option bit, with 23 as the code of the 5
        // key.
        QCOMPARE(edited.at(0).at(0).value<std::optional<KeyCombo>>(),
                 std::optional(KeyCombo{23, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "5"}));
        QVERIFY(!m_recorder->isRecording());
        QCOMPARE(m_recorder->recordButton()->accessibleName(), QStringLiteral("Shortcut Ctrl Alt 5"));
        QVERIFY(!HotKeyCenter::shared().registrations().empty());
    }

    void anOwnShortcutIsRecordedNotObeyed()
    {
        QSignalSpy edited(m_recorder, &ShortcutRecorder::edited);
        startRecording();
        press("ctrl+alt+0"); // the switcher's
        QTRY_COMPARE(edited.size(), 1);
        QCOMPARE(edited.at(0).at(0).value<std::optional<KeyCombo>>(),
                 std::optional(KeyCombo{29, KeyCombo::kOptionKey | KeyCombo::kCmdKey, "0"}));

        startRecording();
        press("ctrl+q"); // the window's Quit
        QTRY_COMPARE(edited.size(), 2);
        QCOMPARE(edited.at(1).at(0).value<std::optional<KeyCombo>>(),
                 std::optional(KeyCombo{12, KeyCombo::kCmdKey, "Q"}));
        // Ctrl+Q was recorded, so the window's own action must not have fired as well.
        QCOMPARE(m_appShortcuts, 0);
    }

    void aCombinationAnotherProgramHoldsIsRefused()
    {
        OtherClientGrab other(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1, "l");
        QVERIFY(other.held);
        QSignalSpy edited(m_recorder, &ShortcutRecorder::edited);
        startRecording();
        press("ctrl+alt+l");
        QTRY_COMPARE(m_recorder->message(), QStringLiteral("Another app uses Ctrl+Alt+L."));
        // A refusal does not end the recording; the user can go straight on to another
        // combination.
        QVERIFY(m_recorder->isRecording());

        press("shift+k");
        QTRY_COMPARE(m_recorder->message(), QStringLiteral("Use Ctrl, Alt or Super with a key."));

        press("Escape");
        QTRY_VERIFY(!m_recorder->isRecording());
        QCOMPARE(edited.size(), 0);
        QCOMPARE(m_recorder->message(), QStringLiteral("Use Ctrl, Alt or Super with a key."));
        QVERIFY(!HotKeyCenter::shared().registrations().empty());
    }

    void theCallersRefusalIsShown()
    {
        auto* recorder = new ShortcutRecorder(*m_state, [](const KeyCombo& combo) -> std::optional<QString> {
            if (combo.keyCode == 23)
                return QStringLiteral("Work already uses this shortcut.");
            return std::nullopt;
        });
        m_window->layout()->addWidget(recorder);
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), ovl::test::kWindowWait));
        QTest::mouseClick(recorder->recordButton(), Qt::LeftButton);
        press("ctrl+alt+5");
        QTRY_COMPARE(recorder->message(), QStringLiteral("Work already uses this shortcut."));
        QVERIFY(recorder->isRecording());
    }

    void disappearingWhileRecordingGivesTheHotKeysBack()
    {
        startRecording();
        QVERIFY(HotKeyCenter::shared().registrations().empty());
        m_recorder->hide();
        QVERIFY(!m_recorder->isRecording());
        QVERIFY(!HotKeyCenter::shared().registrations().empty());

        // An idle recorder leaves them alone.
        HotKeyCenter::shared().unregisterAll();
        // The list was emptied by hand, so a hide that registered hot keys without a recording
        // before it would show up as a non-empty list.
        m_recorder->show();
        m_recorder->hide();
        QVERIFY(HotKeyCenter::shared().registrations().empty());
    }
};

QTEST_MAIN(ShortcutRecorderDisplayTest)
#include "ShortcutRecorderDisplayTest.moc"
