#pragma once

#include "model/lock/SpaceLock.h"
#include "model/Space.h"
#include "platform/SecretText.h"
#include "ui/actions/ActionContext.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace ovl {

class SystemAuthenticator;

// What the lock setup sheet answers: the chosen method, the secret exactly as typed
// or drawn (empty for the system method; wiped when the result goes away), the
// security question as typed, and whether Touch ID may open the Space too.
struct LockSetupResult {
    SpaceLock::Method method = SpaceLock::Method::System;
    platform::SecretText secret;
    std::optional<std::string> question;
    bool allowsTouchID = false;
};

// The sheets through which the lock actions check and change a lock: the unlock
// check (Unlocker), the setup sheet, and the making of a lock from its answer.
class LockSheets : public Unlocker {
public:
    // Shows the setup sheet with `initial` preselected; with `fixedMethod` it asks only
    // for a new secret of that method. None when the user cancelled.
    virtual QCoro::Task<std::optional<LockSetupResult>> setUp(Space space, SpaceLock::Method initial,
                                                              bool fixedMethod) = 0;
    // The lock the answer makes of `base`, its secret hashed off the interface's thread.
    virtual QCoro::Task<SpaceLock> makeLock(LockSetupResult result, SpaceLock base) = 0;
    // What stands for the fingerprints enrolled now; none without a readable state.
    virtual std::optional<std::string> currentFingerprintEpoch() = 0;
    // Who confirms the user without the Space's own secret.
    virtual SystemAuthenticator& authenticator() = 0;
};

} // namespace ovl
