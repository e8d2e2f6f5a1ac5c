#pragma once

#include "model/KeyCombo.h"

#include <QWidget>

#include <functional>
#include <optional>

class QKeyEvent;
class QLabel;
class QToolButton;

namespace ovl {

class AppState;
class ShortcutRecordButton;

// The click-to-record control of a global shortcut. A click makes it wait for the next
// key press, whichever window has the focus (it holds the keyboard meanwhile, and
// Ombrivel's own hot keys are off, so an existing shortcut is recorded instead of
// fired, also one another program has taken); the press becomes the shortcut when
// it holds Control, Option or Command (or is a function key), passes the caller's
// check and is free for Ombrivel to take. Refusals show beside it with a beep and keep
// it waiting. It owns no shortcut: the caller shows one with setCombo() and stores
// what `edited` hands over. Main thread.
class ShortcutRecorder : public QWidget {
    Q_OBJECT

public:
    // The caller's own check of a candidate: the text to show when it refuses it.
    using Validator = std::function<std::optional<QString>(const KeyCombo&)>;
    // Whether the system would let Ombrivel register the combination now.
    using RegistrationTest = std::function<bool(const KeyCombo&)>;

    // What a key press while recording comes to.
    struct Decision {
        enum class Action {
            Remove, // the shortcut is removed, recording ends
            Stop,   // recording ends, the shortcut stays
            Refuse, // the message shows, a beep, recording goes on
            Record, // the combination becomes the shortcut, recording ends
        };
        Action action;
        std::optional<KeyCombo> combo; // for Record
        QString message;               // for Refuse; empty for a key Ombrivel cannot use at all

        bool operator==(const Decision&) const = default;
    };

    static inline const QString kDefaultPlaceholder = QStringLiteral("Record Shortcut");

    ShortcutRecorder(AppState& state, Validator validate, QString placeholder = kDefaultPlaceholder,
                     QWidget* parent = nullptr);
    ~ShortcutRecorder() override;

    std::optional<KeyCombo> combo() const { return m_combo; }
    // Shows the caller's current shortcut; announces nothing.
    void setCombo(std::optional<KeyCombo> combo);

    bool isRecording() const { return m_recording; }
    // The last complaint, kept after recording ends until the next recording starts.
    QString message() const;

    ShortcutRecordButton* recordButton() const { return m_record; }
    QToolButton* removeButton() const { return m_remove; }

    // A key press as the recorder judges it: the Mac key code of the key (none for
    // a key Ombrivel has no code for), the modifiers held (Control stands for Command,
    // Alt for Option, Super for Control) and the key's text as typed with Shift alone.
    static std::optional<KeyEvent> keyEventOf(std::optional<std::uint32_t> macKeyCode,
                                              Qt::KeyboardModifiers modifiers, int qtKey);
    // The rules a press goes through, first match deciding: Delete or Forward Delete
    // without Control, Option and Command removes; Escape stops; no usable combination,
    // the caller's refusal and a failed test registration refuse; else it is recorded.
    static Decision decide(const std::optional<KeyEvent>& press, const Validator& validate,
                           const RegistrationTest& canRegister);
    // "Another app uses Ctrl+Alt+K."
    static QString inUseMessage(const KeyCombo& combo);

signals:
    // The user recorded a shortcut or removed it (none). Handed over before Ombrivel's
    // hot keys are registered again, so a caller that stores it at once has it
    // registered with the others.
    void edited(std::optional<KeyCombo> combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void startRecording();
    void stopRecording();
    void handleKey(const QKeyEvent& event);
    void showMessage(const QString& message);
    void refresh();

    AppState& m_state;
    Validator m_validate;
    std::optional<KeyCombo> m_combo;
    bool m_recording = false;
    QLabel* m_message;
    ShortcutRecordButton* m_record;
    QToolButton* m_remove;
};

} // namespace ovl
