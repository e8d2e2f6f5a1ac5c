#pragma once

#include "model/lock/SpaceLock.h"
#include "model/Space.h"
#include "ui/actions/ActionContext.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace ovl {

// The actions that change a Space's lock. Each judges the lock as stored now (a view
// may show an older one), asks for the Space's unlock where the lock is on or its
// secret is at stake, lets the user choose a method and secret in the setup sheet,
// and stores the result with LockCommands::setLock. A refused unlock or a cancelled
// sheet stores nothing and says nothing. Each returns at once; the returned task may
// be awaited (tests) or dropped. Without lock sheets in the context they do nothing.

// The word for a lock method's secret: "backup PIN", "PIN", "password", "pattern",
// "answer", "Mac password" (system).
std::string secretNoun(SpaceLock::Method method);
// The word for what opens a lock: its method's, or "Mac password" without an own secret.
std::string secretNoun(const SpaceLock& lock);

// The reasons the unlock check and the system's prompt give.
std::string turnOffReason(const Space& space);
std::string changeMethodReason(const Space& space);
std::string changeSecretReason(const Space& space, SpaceLock::Method method);
std::string resetSecretReason(const Space& space, SpaceLock::Method method);
std::string allowTouchIDReason(const Space& space);
std::string trustFingerprintsReason(const Space& space);

// The switch of a Space's lock. On: the setup sheet, then the lock stored switched on
// (a lock already on is left alone: its secret is replaced only after its unlock).
// Off: after the unlock check when the lock is on.
QCoro::Task<> setLockEnabledAction(ActionContext context, Space space, bool enabled);
// A lock that is on gets another method: unlock, then the setup sheet.
QCoro::Task<> changeUnlockMethodAction(ActionContext context, Space space,
                                       std::optional<SpaceLock::Method> method = std::nullopt);
// A new secret of the same method: after the unlock when the lock is on.
QCoro::Task<> changeSecretAction(ActionContext context, Space space);
// A forgotten secret: the system confirms the user instead, then the setup sheet.
QCoro::Task<> resetSecretAction(ActionContext context, Space space);
// Lets Touch ID open the Space beside its secret, or no longer.
QCoro::Task<> setTouchIDAllowedAction(ActionContext context, Space space, bool allowed);
// Trusts the fingerprints enrolled now, after the Space's own secret.
QCoro::Task<> trustCurrentFingerprintsAction(ActionContext context, Space space);

} // namespace ovl
