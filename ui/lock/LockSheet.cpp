#include "ui/lock/LockSheet.h"

#include "state/Background.h"
#include "ui/foundation/SheetPresentation.h"
#include "ui/foundation/SystemAuthenticator.h"
#include "ui/lock/LockSetupView.h"
#include "ui/lock/UnlockAttempts.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QVBoxLayout>

namespace ovl {

namespace {

using Method = SpaceLock::Method;

// The small panel a sheet is shown in: no title bar, moved by dragging its
// background, and closing it in any way (Escape, the window manager) cancels the
// sheet rather than leaving its caller waiting.
class SheetPanel : public QDialog {
public:
    SheetPanel(QWidget* host, std::function<void()> cancel)
        : QDialog(host, host ? Qt::Dialog | Qt::FramelessWindowHint
                             : Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
          m_cancel(std::move(cancel))
    {
        setWindowModality(host ? Qt::WindowModal : Qt::NonModal);
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSizeConstraint(QLayout::SetFixedSize);
    }

    // The panel is called as its view is ("Choose a PIN"), for the window list and for
    // readers.
    void setView(QWidget* view)
    {
        layout()->addWidget(view);
        setWindowTitle(view->windowTitle());
        connect(view, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    }

    void reject() override
    {
        // The view finishes as cancelled, which closes the panel.
        if (m_cancel)
            m_cancel();
        if (isVisible())
            QDialog::reject();
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragOffset && (event->buttons() & Qt::LeftButton))
            move(event->globalPosition().toPoint() - *m_dragOffset);
    }
    void mouseReleaseEvent(QMouseEvent*) override { m_dragOffset.reset(); }

private:
    std::function<void()> m_cancel;
    std::optional<QPoint> m_dragOffset;
};

// The lock with the answer's secret, derived on a worker thread; the secret is wiped
// there once used. Made outside the coroutine: GCC 12 mishandles a lambda with
// captures built inside a co_await expression.
QCoro::Task<SpaceLock> startHashing(SpaceLock base, LockSetupResult result)
{
    return inBackground([base = std::move(base), secret = std::move(result.secret), method = result.method,
                         question = result.question]() mutable {
        SpaceLock made = base;
        made.setSecret(secret.view(), method, question);
        secret.wipe();
        return made;
    });
}

bool epochMatches(const SpaceLock& lock, const std::optional<std::string>& current)
{
    return !lock.touchIDEpoch || lock.touchIDEpoch == current;
}

} // namespace

LockSheet::LockSheet(SystemAuthenticator& authenticator, UnlockAttempts& attempts, HostWindow host)
    : m_authenticator(authenticator), m_attempts(attempts), m_host(std::move(host))
{
}

template <class Result>
QCoro::Task<Result> LockSheet::present(std::function<QWidget*(std::function<void(Result)>)> makeView,
                                       std::function<void(QWidget*)> cancel)
{
    QWidget* host = m_host ? m_host() : nullptr;
    auto answer = std::make_shared<std::optional<Result>>();
    auto view = std::make_shared<QPointer<QWidget>>();
    auto* panel = new SheetPanel(host, [view, cancel] {
        if (*view && cancel)
            cancel(*view);
    });
    QPointer<QDialog> guard(panel);
    auto finish = [answer, guard](Result result) {
        // Only the first answer counts; a second submit racing a button is dropped.
        if (*answer)
            return;
        *answer = std::move(result);
        if (guard)
            guard->done(QDialog::Accepted);
    };
    *view = makeView(finish);
    presentAsSheet(*panel, host);
    panel->setView(*view);
    panel->adjustSize();
    m_panel = panel;

    panel->show();
    panel->raise();
    panel->activateWindow();
    if (!*answer)
        co_await qCoro(panel, &QDialog::finished);
    if (guard)
        guard->deleteLater();
    co_return std::move(**answer);
}

QCoro::Task<bool> LockSheet::unlock(Space space, std::string reason)
{
    if (!space.lock || !space.lock->enabled)
        co_return true;
    const SpaceLock lock = *space.lock;
    const QString why = QString::fromStdString(reason);
    if (!lock.usesOwnSecret())
        co_return co_await m_authenticator.authenticate(AuthenticationPolicy::deviceOwner, why);
    const auto epoch = currentFingerprintEpoch();
    if (lock.method == Method::TouchID && m_authenticator.canEvaluate(AuthenticationPolicy::biometrics) &&
        epochMatches(lock, epoch)) {
        if (co_await m_authenticator.authenticate(AuthenticationPolicy::biometrics, why))
            co_return true;
    }
    LockEntryView::Services services{m_authenticator, m_attempts, epoch};
    std::function<QWidget*(std::function<void(LockEntryOutcome)>)> makeView =
        [&](std::function<void(LockEntryOutcome)> finish) -> QWidget* {
        return new LockEntryView(space, lock, why, services, std::move(finish));
    };
    std::function<void(QWidget*)> cancel = [](QWidget* view) { static_cast<LockEntryView*>(view)->cancel(); };
    auto showing = present<LockEntryOutcome>(std::move(makeView), std::move(cancel));
    const LockEntryOutcome outcome = co_await std::move(showing);
    co_return outcome == LockEntryOutcome::unlocked;
}

QCoro::Task<std::optional<LockSetupResult>> LockSheet::setUp(Space space, Method initial, bool fixedMethod)
{
    const bool canUseTouchID = m_authenticator.canEvaluate(AuthenticationPolicy::biometrics);
    std::function<QWidget*(std::function<void(std::optional<LockSetupResult>)>)> makeView =
        [&](std::function<void(std::optional<LockSetupResult>)> finish) -> QWidget* {
        return new LockSetupView(space, initial, fixedMethod, canUseTouchID, std::move(finish));
    };
    std::function<void(QWidget*)> cancel = [](QWidget* view) { static_cast<LockSetupView*>(view)->cancel(); };
    auto showing = present<std::optional<LockSetupResult>>(std::move(makeView), std::move(cancel));
    co_return co_await std::move(showing);
}

SpaceLock LockSheet::systemLock(const SpaceLock& base)
{
    SpaceLock lock;
    lock.enabled = base.enabled;
    lock.method = Method::System;
    lock.afterMinutes = base.afterMinutes;
    lock.onSleep = base.onSleep;
    lock.hideAlerts = base.hideAlerts;
    return lock;
}

QCoro::Task<SpaceLock> LockSheet::makeLock(LockSetupResult result, SpaceLock base)
{
    if (result.method == Method::System)
        co_return systemLock(base);
    // The key derivation takes long enough to stall the interface. A failure of the
    // system's random source is thrown to the caller, which stores nothing.
    const bool allowsTouchID = result.allowsTouchID;
    QCoro::Task<SpaceLock> hashing = startHashing(std::move(base), std::move(result));
    SpaceLock lock = co_await std::move(hashing);
    lock.passcodeAllowsTouchID = allowsTouchID;
    if (allowsTouchID)
        lock.touchIDEpoch = currentFingerprintEpoch().value_or(Uuid::random().toString());
    else
        lock.touchIDEpoch.reset();
    co_return lock;
}

std::optional<std::string> LockSheet::currentFingerprintEpoch()
{
    if (!m_authenticator.canEvaluate(AuthenticationPolicy::biometrics))
        return std::nullopt;
    return m_authenticator.fingerprintState();
}

} // namespace ovl
