/*
 * Checks the recorder's rules as plain values first and then the widget built on them. decide()
 * takes a key event, the caller's veto and a test for whether the system has the combination free,
 * and returns an action, a combination and a message. keyEventOf() and macKeyCodeForX11Key() turn
 * Qt and X input into the codes decide() works with. The last two cases click the buttons and hand
 * QKeyEvents straight to a widget, so no real key is pressed. Modifiers go in as KeyEvent flags
 * and come out as KeyCombo bits, two sets that must not be mixed.
 */
#include "TestEnvironment.h"

#include "model/KeyCodeTable.h"
#include "services/HotKeyCenter.h"
#include "state/AppState.h"
#include "ui/foundation/ShortcutRecordButton.h"
#include "ui/foundation/ShortcutRecorder.h"

#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <X11/keysym.h>

using namespace ovl;
using Action = ShortcutRecorder::Decision::Action;

// Gives the optional combination a metatype, for the table's column and for reading the argument
// of edited back from the spy.
Q_DECLARE_METATYPE(std::optional<ovl::KeyCombo>)

namespace {

// The stored form of Command and Option held together, in KeyCombo's bits. Pressed keys are
// described with KeyEvent's flags instead.
constexpr std::uint32_t kCmdOption = KeyCombo::kCmdKey | KeyCombo::kOptionKey;

// Leaving out the characters describes a key that brings no text; the combination then gets its
// label from the key code, as 96 gives "F5".
KeyEvent press(std::uint32_t keyCode, std::uint32_t modifiers, std::optional<std::string> characters = {})
{
    return KeyEvent{keyCode, modifiers, std::move(characters)};
}

// The X key codes of a US keyboard as the kernel numbers them, moved up by 8.
constexpr std::uint32_t kX11Five = 14, kX11Y = 29, kX11K = 45, kX11Escape = 9;

} // namespace

class ShortcutRecorderTest : public QObject {
    Q_OBJECT

private slots:
    void keysAreJudgedInTheRecordersOrder_data()
    {
        using M = KeyEvent::Modifier;
        QTest::addColumn<std::optional<KeyEvent>>("pressed");
        // What the system test answers for the row. It matters only for a candidate that no
        // earlier rule has settled.
        QTest::addColumn<bool>("free");
        QTest::addColumn<int>("action");
        QTest::addColumn<std::optional<KeyCombo>>("combo");
        QTest::addColumn<QString>("message");
        const auto none = std::optional<KeyCombo>();
        const QString needsModifier = QStringLiteral("Use Ctrl, Alt or Super with a key.");

        // Shift by itself does not count as a modifier for a shortcut, since Shift+K is ordinary
        // typing.
        QTest::newRow("Shift and a letter") << std::optional(press(40, M::Shift, "K")) << true
                                            << int(Action::Refuse) << none << needsModifier;
        // A function key types nothing, so it is accepted without any modifier.
        QTest::newRow("F5 alone") << std::optional(press(96, 0)) << true << int(Action::Record)
                                  << std::optional(KeyCombo{96, 0, "F5"}) << QString();
        QTest::newRow("Delete alone removes")
            << std::optional(press(51, 0)) << true << int(Action::Remove) << none << QString();
        // Shift and Caps Lock do not turn a delete key into a combination, so 117 with both still
        // removes the shortcut. Command or Control does, as the next two rows show.
        QTest::newRow("Forward Delete with Shift removes")
            << std::optional(press(117, M::Shift | M::CapsLock)) << true << int(Action::Remove) << none
            << QString();
        QTest::newRow("Command-Delete is a combination")
            << std::optional(press(51, M::Command)) << true << int(Action::Record)
            << std::optional(KeyCombo{51, KeyCombo::kCmdKey, "\u232B"}) << QString();
        QTest::newRow("Control-Forward Delete is a combination")
            << std::optional(press(117, M::Control)) << true << int(Action::Record)
            << std::optional(KeyCombo{117, KeyCombo::kControlKey, "\u2326"}) << QString();
        QTest::newRow("Escape stops")
            << std::optional(press(53, 0)) << true << int(Action::Stop) << none << QString();
        // Escape is judged before the modifiers. Otherwise Command+Option with key 53 would pass
        // as a valid combination and recording could not be stopped with those keys down.
        QTest::newRow("Escape stops with modifiers too") << std::optional(press(53, M::Command | M::Option))
                                                         << true << int(Action::Stop) << none << QString();
        // The message uses this platform's names: Command reads as Ctrl, Option as Alt, and the
        // typed "k" is shown as a capital.
        QTest::newRow("held by another app")
            << std::optional(press(40, M::Command | M::Option, "k")) << false << int(Action::Refuse) << none
            << QStringLiteral("Another app uses Ctrl+Alt+K.");
        QTest::newRow("modifiers in their order")
            << std::optional(press(40, M::Command | M::Shift, "K")) << false << int(Action::Refuse) << none
            << QStringLiteral("Another app uses Ctrl+Shift+K.");
        QTest::newRow("free") << std::optional(press(40, M::Command | M::Option, "k")) << true
                              << int(Action::Record) << std::optional(KeyCombo{40, kCmdOption, "K"})
                              << QString();
        // A press that could not be translated is refused silently: there is no combination to
        // name, so the message stays empty.
        QTest::newRow("a key without a code")
            << std::optional<KeyEvent>() << true << int(Action::Refuse) << none << QString();
    }

    void keysAreJudgedInTheRecordersOrder()
    {
        QFETCH(std::optional<KeyEvent>, pressed);
        QFETCH(bool, free);
        QFETCH(int, action);
        QFETCH(std::optional<KeyCombo>, combo);
        QFETCH(QString, message);
        int tested = 0;
        // The caller's veto lets everything pass here, which leaves the recorder's own rules and
        // the system test to decide.
        const auto decision = ShortcutRecorder::decide(
            pressed, [](const KeyCombo&) { return std::optional<QString>(); },
            [&](const KeyCombo&) {
                // Counts the calls, so the last comparison can tell a rule that settled the matter
                // early from one that asked the system first.
                ++tested;
                return free;
            });
        QCOMPARE(int(decision.action), action);
        QCOMPARE(decision.combo, combo);
        QCOMPARE(decision.message, message);
        // Only a candidate that passed every other rule is tried with the system.
        QCOMPARE(tested > 0, action == int(Action::Record) || message.startsWith("Another app"));
    }

    void theCallersRefusalComesBeforeTheSystems()
    {
        bool tested = false;
        const auto decision = ShortcutRecorder::decide(
            press(23, KeyEvent::Command | KeyEvent::Option, "5"),
            [](const KeyCombo& combo) {
                return combo.keyCode == 23 ? std::optional<QString>("Work uses this shortcut.")
                                           : std::nullopt;
            },
            [&](const KeyCombo&) { return tested = true; });
        // The system test would have called the combination free, so the refusal and its wording
        // can only come from the caller. Its text is passed on unchanged.
        QCOMPARE(decision,
                 (ShortcutRecorder::Decision{Action::Refuse, std::nullopt, "Work uses this shortcut."}));
        QVERIFY(!tested);
    }

    void pressesTranslateAsTheHotKeyGrabsDo()
    {
        // Ctrl becomes Command and Alt becomes Option; 23 is already the translated key code, not
        // the X one.
        const auto event = ShortcutRecorder::keyEventOf(23, Qt::ControlModifier | Qt::AltModifier, Qt::Key_5);
        QVERIFY(event);
        QCOMPARE(event->modifiers, std::uint32_t(KeyEvent::Command | KeyEvent::Option));
        QCOMPARE(event->charactersIgnoringModifiers, std::optional<std::string>("5"));
        // 0x900 is the stored form of Command and Option together, spelled out so that a change of
        // the bits is noticed.
        QCOMPARE(KeyCombo::fromEvent(*event), std::optional(KeyCombo{23, 0x900, "5"}));

        // Super takes the place left free by that exchange and becomes Control, so the three
        // modifiers stay distinct.
        QCOMPARE(ShortcutRecorder::keyEventOf(40, Qt::MetaModifier | Qt::ShiftModifier, Qt::Key_K)->modifiers,
                 std::uint32_t(KeyEvent::Control | KeyEvent::Shift));
        // Shift makes the character, as it does on the keyboard.
        QCOMPARE(ShortcutRecorder::keyEventOf(23, Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Percent)
                     ->charactersIgnoringModifiers,
                 std::optional<std::string>("%"));
        // Escape makes no printable character, so the field is empty rather than holding a control
        // character.
        QVERIFY(!ShortcutRecorder::keyEventOf(53, {}, Qt::Key_Escape)->charactersIgnoringModifiers);
        // Without a key code there is no event at all, even with a modifier down. decide() takes
        // that empty value as its key without a code.
        QVERIFY(!ShortcutRecorder::keyEventOf(std::nullopt, Qt::ControlModifier, Qt::Key_LaunchMail));

        // A key is the key whose character the layout puts there, so that its grab
        // lands on the same key again; only failing that, its position.
        QCOMPARE(macKeyCodeForX11Key(kX11Five, XK_5), std::optional<std::uint32_t>(23));
        // X key 29 is the Y position of a US keyboard, but the layout puts z there, so the result
        // is 6 for Z and not 16 for Y.
        QCOMPARE(macKeyCodeForX11Key(kX11Y, XK_z), std::optional<std::uint32_t>(6)); // a German keyboard's Z
        QCOMPARE(macKeyCodeForX11Key(kX11Y, std::nullopt), std::optional<std::uint32_t>(16));
        QCOMPARE(macKeyCodeForX11Key(kX11Y, 0x6c1), std::optional<std::uint32_t>(16)); // a Cyrillic letter
        // With no character and no known position there is nothing to fall back on, and the key
        // has no code.
        QCOMPARE(macKeyCodeForX11Key(250, std::nullopt), std::nullopt);
    }

    void showsTheComboThePlaceholderOrTheRecordingState()
    {
        test::TestEnvironment env;
        AppState state;
        ShortcutRecorder recorder(state, {});
        ShortcutRecordButton& button = *recorder.recordButton();
        QCOMPARE(button.accessibleName(), QStringLiteral("No shortcut"));
        QCOMPARE(button.accessibleDescription(), QStringLiteral("Click to record a new shortcut"));
        QVERIFY(button.sizeHint().width() >= ShortcutRecordButton::kMinimumWidth);
        // The recorder is never shown in this case, so isVisible() would be false for everything.
        // isHidden() tells whether the button itself was hidden.
        QVERIFY(recorder.removeButton()->isHidden());

        recorder.setCombo(KeyCombo{40, kCmdOption, "K"});
        QCOMPARE(button.accessibleName(), QStringLiteral("Shortcut Ctrl Alt K"));
        QVERIFY(!recorder.removeButton()->isHidden());
        QCOMPARE(recorder.removeButton()->toolTip(), QStringLiteral("Remove shortcut"));

        button.click();
        QVERIFY(recorder.isRecording());
        QCOMPARE(button.accessibleName(), QStringLiteral("Recording. Press the new shortcut."));
        QVERIFY(recorder.removeButton()->isHidden());
        // A second click on the same button cancels: recording ends and the combination from
        // before is kept.
        button.click();
        QVERIFY(!recorder.isRecording());
        QCOMPARE(recorder.combo(), std::optional(KeyCombo{40, kCmdOption, "K"}));

        QSignalSpy edited(&recorder, &ShortcutRecorder::edited);
        // Removing needs no recording. It reports an empty combination once, and the label changes
        // with it.
        recorder.removeButton()->click();
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.at(0).at(0).value<std::optional<KeyCombo>>(), std::nullopt);
        QCOMPARE(button.accessibleName(), QStringLiteral("No shortcut"));
    }

    void aRefusalStaysUntilTheNextRecording()
    {
        test::TestEnvironment env;
        AppState state;
        QWidget window;
        auto* recorder = new ShortcutRecorder(state, {}, ShortcutRecorder::kDefaultPlaceholder, &window);
        auto* other = new QWidget(&window);
        other->setFocusPolicy(Qt::StrongFocus);
        window.show();
        QSignalSpy edited(recorder, &ShortcutRecorder::edited);
        recorder->recordButton()->click();

        // Keys meant for any other widget come to the recorder.
        QKeyEvent shiftK(QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier, kX11K, XK_k, 0, "K");
        // sendEvent returns only after the event has been handled, so the results can be checked
        // without waiting.
        QApplication::sendEvent(other, &shiftK);
        QCOMPARE(recorder->message(), QStringLiteral("Use Ctrl, Alt or Super with a key."));
        QVERIFY(recorder->isRecording());

        // Ctrl is held on purpose: Escape has to stop the recording whatever modifiers come with
        // it.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::ControlModifier, kX11Escape, XK_Escape, 0);
        QApplication::sendEvent(other, &escape);
        QVERIFY(!recorder->isRecording());
        QCOMPARE(edited.size(), 0);
        QCOMPARE(recorder->message(), QStringLiteral("Use Ctrl, Alt or Super with a key."));

        recorder->recordButton()->click();
        QCOMPARE(recorder->message(), QString());
        QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::ShiftModifier, 22, XK_BackSpace, 0);
        QApplication::sendEvent(other, &backspace);
        QVERIFY(!recorder->isRecording());
        // No combination was set before, yet removing is still reported once. Stopping with Escape
        // reported nothing.
        QCOMPARE(edited.size(), 1);
        QCOMPARE(recorder->combo(), std::nullopt);
    }
};

QTEST_MAIN(ShortcutRecorderTest)
#include "ShortcutRecorderTest.moc"
