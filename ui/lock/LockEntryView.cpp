/*
 * Runs one attempt to open a locked Space, from the entry widget that suits the lock's method to a
 * single outcome passed to the finish callback. A typed or drawn entry goes through check(), which
 * refuses it during a waiting time, then verify(), which hashes on a worker thread, and checked(),
 * which counts a miss or reports success. A fingerprint takes its own path through useTouchID()
 * and skips those steps. m_checking blocks a second check while one runs, and refresh() derives
 * the message and the enabled state of the widgets from the current fields.
 */
#include "ui/lock/LockEntryView.h"

#include "model/lock/LockAttempts.h"
#include "platform/SecretText.h"
#include "state/Background.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/foundation/SystemAuthenticator.h"
#include "ui/lock/LockTexts.h"
#include "ui/lock/LockWidgets.h"
#include "ui/lock/PatternPad.h"
#include "ui/lock/PinEntry.h"
#include "ui/lock/UnlockAttempts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ovl {

namespace {

using Method = SpaceLock::Method;

// Off the interface's thread: whether the entry is the lock's secret. The copies of
// the entry made here are wiped before it returns.
bool isRightSecret(const SpaceLock& lock, platform::SecretText entry)
{
    // A lock with no secret of its own, or with none stored, matches no entry.
    if (!lock.usesOwnSecret() || !lock.passcode)
        return false;
    // The lock's method decides how the entry is normalised, and verify() gets that form rather
    // than the raw typing.
    platform::SecretText normalized(SpaceLock::normalizedSecret(entry.view(), lock.method));
    return SpaceLock::verify(normalized.view(), *lock.passcode);
}

// Starts the check on a worker thread. Made outside the coroutine: GCC 12 mishandles
// a lambda with captures built inside a co_await expression.
QCoro::Task<bool> startCheck(const SpaceLock& lock, platform::SecretText entry)
{
    // The lock is captured by value, so the worker never reads the view, which may be closed
    // meanwhile. The lambda is mutable so that the entry can be moved on out of it.
    return inBackground(
        [lock, entry = std::move(entry)]() mutable { return isRightSecret(lock, std::move(entry)); });
}

void wipe(QString& text)
{
    // The characters are overwritten first, because clear() alone would only let go of the text.
    text.fill(QChar(0));
    text.clear();
}

} // namespace

// m_services holds references to the authenticator and the attempts, so both must outlive this
// view.
LockEntryView::LockEntryView(const Space& space, SpaceLock lock, QString reason, Services services,
                             std::function<void(LockEntryOutcome)> finish, QWidget* parent)
    : SchemeColored<QWidget>(parent), m_spaceID(space.id), m_lock(std::move(lock)),
      m_reason(std::move(reason)), m_services(std::move(services)), m_finish(std::move(finish))
{
    const bool ownSecret = m_lock.usesOwnSecret();
    const bool touchIDAllowed = m_lock.method == Method::TouchID || m_lock.passcodeAllowsTouchID;
    m_fingerprintsChanged = fingerprintsChanged(m_lock, m_services.currentEpoch);
    // A lock with no stored epoch passes the last test. With "A" stored, a current epoch of "A"
    // passes, while "B" or an unreadable one does not, and the button stays hidden.
    m_canUseTouchID = ownSecret && touchIDAllowed &&
                      m_services.authenticator.canEvaluate(AuthenticationPolicy::biometrics) &&
                      (!m_lock.touchIDEpoch || m_lock.touchIDEpoch == m_services.currentEpoch);

    setFixedWidth(kWidth);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);
    const QColor tint = colorFromHex(QString::fromStdString(space.colorHex));

    m_disc = new SymbolDisc(tint, "lock.fill", 46, 19, this);
    column->addWidget(m_disc, 0, Qt::AlignHCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(3);
    const QString spaceName = QString::fromStdString(space.displayName());
    m_title = lockLabel(entryTitle(m_lock, spaceName), 15, QFont::Bold, true);
    m_title->setAlignment(Qt::AlignHCenter);
    setWindowTitle(m_title->text());
    m_subtitle = lockLabel(entrySubtitle(m_reason), 12, QFont::Normal, true);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    column->addLayout(titles);

    if (ownSecret) {
        switch (m_lock.method) {
        // A fingerprint lock gets the PIN entry too, so it can still be opened when the
        // fingerprint button is not offered.
        case Method::TouchID:
        case Method::Pin: {
            std::optional<int> length;
            if (m_lock.pinLength)
                length = int(*m_lock.pinLength);
            m_pin = new PinEntry(tint, length, this);
            m_input = m_pin;
            connect(m_pin, &PinEntry::digitsChanged, this, &LockEntryView::refresh);
            connect(m_pin, &PinEntry::submitted, this, &LockEntryView::check);
            break;
        }
        case Method::Pattern:
            m_pattern = new PatternPad(tint, 216, this);
            m_input = m_pattern;
            // A finished drawing is stored first, because check() reads it back through entry().
            // It is checked at once, which is why a pattern lock shows no OK button.
            connect(m_pattern, &PatternPad::finished, this, [this](const QString& pattern) {
                m_patternEntry = pattern;
                check();
            });
            break;
        case Method::Passcode:
        case Method::Question: {
            auto* box = new QWidget(this);
            auto* stack = new QVBoxLayout(box);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(6);
            if (m_lock.method == Method::Question) {
                m_question = lockLabel(QString::fromStdString(m_lock.question.value_or("")), 13,
                                       QFont::DemiBold, true);
                stack->addWidget(m_question);
            }
            m_field = new QLineEdit(box);
            m_field->setEchoMode(QLineEdit::Password);
            m_field->setPlaceholderText(m_lock.method == Method::Question ? "Answer" : "Password");
            m_field->setAccessibleName(m_field->placeholderText());
            stack->addWidget(m_field);
            m_input = box;
            connect(m_field, &QLineEdit::textChanged, this, &LockEntryView::refresh);
            break;
        }
        // No entry widget is made, so m_input stays null, entry() stays empty and OK stays
        // disabled.
        case Method::System:
            break;
        }
        // The empty alignment lets a text field fill the column's width; the PIN entry and the
        // pattern pad are centred at their own size.
        if (m_input)
            column->addWidget(m_input, 0, m_field ? Qt::Alignment() : Qt::AlignHCenter);
    }

    m_message = lockLabel({}, 12, QFont::Normal, true);
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);

    auto* buttons = new QHBoxLayout;
    m_touchID = new QPushButton("Use Fingerprint", this);
    m_touchID->setVisible(m_canUseTouchID);
    // Keeps Enter in a dialog for OK, the default button; Cancel is set the same way.
    m_touchID->setAutoDefault(false);
    connect(m_touchID, &QPushButton::clicked, this, [this] { useTouchID(); });
    buttons->addWidget(m_touchID);
    buttons->addStretch();
    m_cancel = new QPushButton("Cancel", this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &LockEntryView::cancel);
    buttons->addWidget(m_cancel);
    m_ok = new QPushButton("OK", this);
    m_ok->setDefault(true);
    m_ok->setVisible(!(ownSecret && m_lock.method == Method::Pattern));
    connect(m_ok, &QPushButton::clicked, this, &LockEntryView::check);
    if (m_field)
        connect(m_field, &QLineEdit::returnPressed, this, &LockEntryView::check);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);

    // Has to come after the labels and buttons are made, since it colours them and calls
    // refresh(), which uses m_message and m_ok.
    applyColors();
    refresh();
}

LockEntryView::~LockEntryView()
{
    wipe(m_patternEntry);
}

// At most one of the PIN entry and the field exists. With neither, the entry is the last drawn
// pattern, or empty.
QString LockEntryView::entry() const
{
    if (m_pin)
        return m_pin->digits();
    if (m_field)
        return m_field->text();
    return m_patternEntry;
}

QString LockEntryView::problem() const
{
    return m_problem;
}

void LockEntryView::showEvent(QShowEvent* event)
{
    SchemeAware<QWidget>::showEvent(event);
    if (m_field)
        m_field->setFocus(Qt::OtherFocusReason);
}

void LockEntryView::applyColors()
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, Palette::windowBackground());
    setPalette(colors);
    setLabelColor(m_title, Palette::text());
    setLabelColor(m_subtitle, Palette::secondaryText());
    if (m_question)
        setLabelColor(m_question, Palette::text());
    refresh();
}

void LockEntryView::refresh()
{
    // A problem takes precedence over the note about changed fingerprints, which returns once the
    // problem is empty.
    if (!m_problem.isEmpty()) {
        m_message->setText(m_problem);
        m_message->setFont(Drawing::systemFont(12, QFont::Normal));
        setLabelColor(m_message, Palette::orange());
    } else if (m_fingerprintsChanged) {
        m_message->setText(fingerprintsChangedNote());
        m_message->setFont(Drawing::systemFont(11, QFont::Normal));
        setLabelColor(m_message, Palette::secondaryText());
    } else {
        m_message->clear();
    }
    m_message->setVisible(!m_message->text().isEmpty());
    if (m_input)
        m_input->setEnabled(!m_checking);
    m_ok->setEnabled(!entry().isEmpty() && !m_checking);
}

void LockEntryView::setProblem(const QString& problem)
{
    m_problem = problem;
    refresh();
}

void LockEntryView::clearEntry()
{
    // Clearing the field emits textChanged, which runs refresh() and disables OK again.
    if (m_pin)
        m_pin->clear();
    if (m_field)
        m_field->clear();
    if (m_pattern)
        m_pattern->clear();
    wipe(m_patternEntry);
}

void LockEntryView::check()
{
    const QString typed = entry();
    if (typed.isEmpty() || m_checking)
        return;
    // A refused try is neither verified nor counted as a miss. A typed entry stays for another
    // press of OK, while a pattern is cleared because it has to be drawn again.
    if (const double wait = m_services.attempts.secondsUntilRetry(m_spaceID); wait > 0) {
        if (m_pattern)
            clearEntry();
        setProblem(QString::fromStdString(tooManyTriesText(wait)));
        return;
    }
    // Set before verify() starts, so that a second Enter or click returns early above; refresh()
    // then disables the input and OK.
    m_checking = true;
    refresh();
    verify(typed);
}

QCoro::Task<> LockEntryView::verify(QString typed)
{
    // The view can be destroyed while the worker runs, so no member may be touched after the
    // co_await until this pointer has been tested.
    QPointer<LockEntryView> self(this);
    QByteArray bytes = typed.toUtf8();
    wipe(typed);
    platform::SecretText secret(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    // Zeroed only after the secret has been built from these bytes.
    bytes.fill(0);
    QCoro::Task<bool> checking = startCheck(m_lock, std::move(secret));
    const bool right = co_await std::move(checking);
    if (self)
        checked(right);
}

void LockEntryView::checked(bool right)
{
    // Reset first, so that the refresh() calls below enable the input again.
    m_checking = false;
    if (right) {
        m_services.attempts.clear(m_spaceID);
        done(LockEntryOutcome::unlocked);
        return;
    }
    ++m_misses;
    clearEntry();
    // Recorded before the limit is tested, so the miss that closes the sheet also counts towards
    // the Space's waiting time.
    const double wait = m_services.attempts.recordMiss(m_spaceID);
    // Misses one to four show a message and leave the sheet open; the fifth ends it as cancelled.
    if (m_misses >= kMaxMisses) {
        done(LockEntryOutcome::cancelled);
        return;
    }
    setProblem(wait > 0 ? QString::fromStdString(tooManyTriesText(wait)) : missMessage(m_lock));
    // Focus comes after setProblem(), whose refresh() has enabled the input; a disabled widget
    // cannot take it.
    if (m_field)
        m_field->setFocus(Qt::OtherFocusReason);
    if (m_pin)
        m_pin->focusEntry();
}

QCoro::Task<> LockEntryView::useTouchID()
{
    QPointer<LockEntryView> self(this);
    SystemAuthenticator& authenticator = m_services.authenticator;
    const bool confirmed = co_await authenticator.authenticate(AuthenticationPolicy::biometrics, m_reason);
    // A refused or failed fingerprint changes nothing: no miss is counted and the other entry
    // stays usable. Success clears the recorded misses, just as a right entry does.
    if (self && confirmed) {
        m_services.attempts.clear(m_spaceID);
        done(LockEntryOutcome::unlocked);
    }
}

void LockEntryView::cancel()
{
    done(LockEntryOutcome::cancelled);
}

void LockEntryView::done(LockEntryOutcome outcome)
{
    if (m_finish)
        m_finish(outcome);
}

} // namespace ovl
