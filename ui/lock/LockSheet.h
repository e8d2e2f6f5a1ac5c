#pragma once

#include "ui/actions/LockSheets.h"
#include "ui/lock/LockEntryView.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace ovl {

class SystemAuthenticator;
class UnlockAttempts;

// The gate through which Ombrivel's own actions check and change a Space's lock: the
// unlock check (the system's prompt, Touch ID, or the entry sheet for the Space's own
// secret), the setup sheet, and the making of a lock from its answer. A sheet is
// shown over the main window when that can take one, else floating in the middle of
// the screen; however it closes (Cancel, Escape, the window manager), the caller is
// answered once.
class LockSheet : public LockSheets {
public:
    // The window a sheet may be attached to now; none: the sheet floats.
    using HostWindow = std::function<QWidget*()>;

    LockSheet(SystemAuthenticator& authenticator, UnlockAttempts& attempts, HostWindow host);

    QCoro::Task<bool> unlock(Space space, std::string reason) override;
    QCoro::Task<std::optional<LockSetupResult>> setUp(Space space, SpaceLock::Method initial,
                                                      bool fixedMethod) override;
    QCoro::Task<SpaceLock> makeLock(LockSetupResult result, SpaceLock base) override;
    std::optional<std::string> currentFingerprintEpoch() override;
    SystemAuthenticator& authenticator() override { return m_authenticator; }

    // The panel showing a sheet now (tests); none between sheets.
    QDialog* currentPanel() const { return m_panel; }

    // What makeLock makes of a system-method answer: `base`'s timing and behaviour
    // with no secret of its own.
    static SpaceLock systemLock(const SpaceLock& base);

private:
    // Shows the view `makeView` builds around a finish callback and waits for the
    // first call of it; `cancel` asks the view to finish as cancelled when the panel
    // is closed from outside.
    template <class Result>
    QCoro::Task<Result> present(std::function<QWidget*(std::function<void(Result)>)> makeView,
                                std::function<void(QWidget*)> cancel);

    SystemAuthenticator& m_authenticator;
    UnlockAttempts& m_attempts;
    HostWindow m_host;
    QPointer<QDialog> m_panel;
};

} // namespace ovl
