/*
 * Records a keyboard shortcut. startRecording() drops the global hot keys and takes the keyboard,
 * eventFilter() hands key presses to handleKey(), and stopRecording() gives everything back.
 * handleKey() translates the X11 key, lets the static decide() judge it and carries out the
 * decision. m_combo and m_recording hold the state, which refresh() copies to the record button.
 * Changes by the user leave through edited(), while setCombo() sets the combination without a
 * signal.
 */
#include "ui/foundation/ShortcutRecorder.h"

#include "model/KeyCodeTable.h"
#include "platform/GlobalHotKeys.h"
#include "services/HotKeyCenter.h"
#include "state/AppState.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HotKeyReach.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/ShortcutRecordButton.h"
#include "ui/foundation/Symbol.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolButton>

#include <algorithm>

namespace ovl {

namespace {

// These are Mac key codes, the numbering keyEventOf() puts into KeyEvent::keyCode, not X11 or Qt
// codes.
constexpr std::uint32_t kDelete = 51;
constexpr std::uint32_t kForwardDelete = 117;
constexpr std::uint32_t kEscape = 53;
constexpr int kMessageWidth = 180;

// Presses of a modifier alone are no key press to judge: they pass, so that holding
// Ctrl or Alt on the way to a combination is never recorded or refused.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

} // namespace

ShortcutRecorder::ShortcutRecorder(AppState& state, Validator validate, QString placeholder, QWidget* parent)
    : QWidget(parent), m_state(state), m_validate(std::move(validate)), m_message(new QLabel(this)),
      m_record(new ShortcutRecordButton(std::move(placeholder), this)), m_remove(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_message, 0, Qt::AlignVCenter);
    layout->addWidget(m_record, 0, Qt::AlignVCenter);
    layout->addWidget(m_remove, 0, Qt::AlignVCenter);

    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_message->setFont(Drawing::systemFont(11, QFont::Normal));
    m_message->setMaximumWidth(kMessageWidth);
    // Room for two lines of text; the layout gives the label no more, however long the message is.
    m_message->setMaximumHeight(2 * QFontMetrics(m_message->font()).lineSpacing());
    // showMessage() animates the opacity of this effect, so it has to stay on the label.
    m_message->setGraphicsEffect(new QGraphicsOpacityEffect(m_message));
    m_message->hide();

    m_remove->setAutoRaise(true);
    m_remove->setCursor(Qt::PointingHandCursor);
    m_remove->setIconSize(QSize(14, 14));
    m_remove->setToolTip(QStringLiteral("Remove shortcut"));
    m_remove->setAccessibleName(QStringLiteral("Remove shortcut"));
    m_remove->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));

    // A second click gives up the recording and leaves the combination as it was.
    connect(m_record, &QAbstractButton::clicked, this, [this] {
        if (m_recording)
            stopRecording();
        else
            startRecording();
    });
    connect(m_remove, &QAbstractButton::clicked, this, [this] {
        // Reset before the signal, and nothing follows it, so a slot that calls setCombo() in
        // answer has the last word.
        m_combo.reset();
        refresh();
        emit edited(std::nullopt);
    });
    refresh();
}

ShortcutRecorder::~ShortcutRecorder()
{
    // Covers destruction in the middle of a recording, which would otherwise leave the hot keys
    // unregistered. The state must therefore outlive this widget. The children still exist in the
    // destructor's body, so the refresh() at the end can use them.
    stopRecording();
}

void ShortcutRecorder::setCombo(std::optional<KeyCombo> combo)
{
    // A recording under way goes on; the new combination shows once it ends.
    m_combo = std::move(combo);
    refresh();
}

QString ShortcutRecorder::message() const
{
    // isHidden() asks for the label's own flag, so a message still counts while a window around it
    // is not on screen.
    return m_message->isHidden() ? QString() : m_message->text();
}

std::optional<KeyEvent> ShortcutRecorder::keyEventOf(std::optional<std::uint32_t> macKeyCode,
                                                     Qt::KeyboardModifiers modifiers, int qtKey)
{
    if (!macKeyCode)
        return std::nullopt;
    KeyEvent event;
    event.keyCode = *macKeyCode;
    // The same pairs as the hot-key grabs: Command is Control here, Control is Super.
    if (modifiers & Qt::ControlModifier)
        event.modifiers |= KeyEvent::Command;
    if (modifiers & Qt::AltModifier)
        event.modifiers |= KeyEvent::Option;
    if (modifiers & Qt::MetaModifier)
        event.modifiers |= KeyEvent::Control;
    if (modifiers & Qt::ShiftModifier)
        event.modifiers |= KeyEvent::Shift;
    // Qt names a key that types a character by that character, as Shift makes it
    // (letters in upper case); other keys have codes beyond the characters.
    const auto character = static_cast<char32_t>(qtKey);
    // K with Shift arrives as 0x4B and gives "K". F5 has the code 0x01000034, above 0x10FFFF, so
    // its text stays empty and only the key code identifies it.
    if (qtKey > 0 && character <= 0x10FFFF && QChar::isPrint(character))
        event.charactersIgnoringModifiers = QString::fromUcs4(&character, 1).toStdString();
    return event;
}

// The first test that matches decides, so the order matters. Remove and Stop come before
// KeyCombo::fromEvent(), or plain Delete and Escape would be judged as combinations. The
// registration test comes last and runs only for a candidate the validator let through. The
// validator may be empty; canRegister is called without a test and may not be.
ShortcutRecorder::Decision ShortcutRecorder::decide(const std::optional<KeyEvent>& press,
                                                    const Validator& validate,
                                                    const RegistrationTest& canRegister)
{
    using Action = Decision::Action;
    // No message here, so a key without a Mac code gets just the beep.
    if (!press)
        return {Action::Refuse, std::nullopt, QString()};
    // Shift does not count: Shift+Delete still removes the shortcut, while Ctrl+Delete goes on to
    // be judged as a combination.
    const bool commandKeys = press->modifiers & (KeyEvent::Control | KeyEvent::Option | KeyEvent::Command);
    if ((press->keyCode == kDelete || press->keyCode == kForwardDelete) && !commandKeys)
        return {Action::Remove, std::nullopt, QString()};
    // Modifiers are not looked at, so Escape ends the recording in any combination and can never
    // be part of a shortcut.
    if (press->keyCode == kEscape)
        return {Action::Stop, std::nullopt, QString()};
    const auto candidate = KeyCombo::fromEvent(*press);
    if (!candidate)
        return {Action::Refuse, std::nullopt, QStringLiteral("Use Ctrl, Alt or Super with a key.")};
    if (validate)
        if (auto refusal = validate(*candidate))
            return {Action::Refuse, std::nullopt, *refusal};
    if (!canRegister(*candidate))
        return {Action::Refuse, std::nullopt, inUseMessage(*candidate)};
    return {Action::Record, candidate, QString()};
}

QString ShortcutRecorder::inUseMessage(const KeyCombo& combo)
{
    return QStringLiteral("Another app uses ") + QString::fromStdString(combo.text()) + QLatin1Char('.');
}

void ShortcutRecorder::startRecording()
{
    m_message->hide();
    m_recording = true;
    // Undone by registerHotKeys() in stopRecording(), so every way out of recording has to pass
    // through there.
    HotKeyCenter::shared().unregisterAll();
    // Every key press of the application comes here first, whichever window has the
    // focus, and goes no further. The keyboard is held too: a combination another
    // program has taken would otherwise go to that program, and the user would never
    // learn why nothing was recorded.
    qApp->installEventFilter(this);
    grabKeyboard();
    refresh();
}

void ShortcutRecorder::stopRecording()
{
    // Clicks, key presses, hiding and destruction all lead here, some of them with no recording
    // under way. The flag keeps those calls from registering the hot keys again.
    if (!m_recording)
        return;
    qApp->removeEventFilter(this);
    releaseKeyboard();
    m_recording = false;
    m_state.registerHotKeys();
    refresh();
}

bool ShortcutRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_recording)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Taken as a key press, so that no menu item or shortcut of the window acts on
        // it (Control-Q is judged, not obeyed).
        event->accept();
        return true;
    case QEvent::KeyPress: {
        const auto& key = static_cast<const QKeyEvent&>(*event);
        if (isModifierKey(key.key()))
            return false;
        // Returning true afterwards ends the delivery, so the press reaches no widget and is
        // judged once.
        handleKey(key);
        return true;
    }
    default:
        // Other events, key releases among them, go on to their receivers.
        return QWidget::eventFilter(watched, event);
    }
}

void ShortcutRecorder::handleKey(const QKeyEvent& event)
{
    // On X11 the native scan code is the key code. It is 0 for an event that carries none, such as
    // one made in code; that yields no Mac code and so a refusal.
    const std::uint32_t x11KeyCode = event.nativeScanCode();
    const auto macKeyCode =
        x11KeyCode ? macKeyCodeForX11Key(x11KeyCode, platform::baseKeysym(x11KeyCode)) : std::nullopt;
    // The lambda negates testRegistration(), whose result tests true when the combination cannot
    // be had.
    const Decision decision =
        decide(keyEventOf(macKeyCode, event.modifiers(), event.key()), m_validate,
               [](const KeyCombo& combo) { return !HotKeyCenter::shared().testRegistration(combo); });
    switch (decision.action) {
    case Decision::Action::Remove:
        m_combo.reset();
        emit edited(std::nullopt);
        stopRecording();
        break;
    case Decision::Action::Stop:
        stopRecording();
        break;
    case Decision::Action::Refuse:
        // Recording goes on after a refusal, so the user can try another combination at once.
        if (!decision.message.isEmpty())
            showMessage(decision.message);
        QApplication::beep();
        break;
    case Decision::Action::Record:
        m_combo = decision.combo;
        // Sent before stopRecording(), which registers the hot keys again from the state: a
        // directly connected listener has had the new combination by then. Removal keeps the same
        // order.
        emit edited(m_combo);
        stopRecording();
        // Taken; where it cannot reach every app, the recorder says where it does.
        if (const auto reach = hot_key_reach::effectiveReach(); reach != hot_key_reach::Reach::AnyApp)
            showMessage(hot_key_reach::shortcutDetail(reach));
        break;
    }
    refresh();
}

void ShortcutRecorder::showMessage(const QString& message)
{
    // The colour is fetched at each message, so it fits the scheme in use at that moment.
    QPalette colors = m_message->palette();
    colors.setColor(QPalette::WindowText, Palette::orange());
    m_message->setPalette(colors);
    m_message->setText(message);
    // On one line when it fits in its width, wrapped only beyond it.
    m_message->setMinimumWidth(
        std::min(QFontMetrics(m_message->font()).horizontalAdvance(message), kMessageWidth));
    // A message already on show just changes its text; the fade is for one that appears.
    if (!m_message->isHidden())
        return;
    m_message->show();
    // Deletes itself at the end of the fade. The label is its parent, so it also goes if the label
    // is destroyed earlier.
    auto* fade = new QPropertyAnimation(m_message->graphicsEffect(), "opacity", m_message);
    fade->setDuration(150);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShortcutRecorder::refresh()
{
    m_record->setCombo(m_combo);
    m_record->setRecording(m_recording);
    m_remove->setVisible(m_combo && !m_recording);
    QColor mark = Palette::secondaryText();
    // Scales the colour's own alpha instead of replacing it: 1.0 becomes 0.7, and 0.5 becomes
    // 0.35.
    mark.setAlphaF(mark.alphaF() * 0.7f);
    m_remove->setIcon(symbolIcon("xmark.circle.fill", mark));
}

void ShortcutRecorder::hideEvent(QHideEvent* event)
{
    // A recorder hidden while recording would otherwise go on holding the keyboard and swallowing
    // the application's key presses with nothing on screen to show it.
    stopRecording();
    QWidget::hideEvent(event);
}

} // namespace ovl
