#pragma once

#include "model/Space.h"
#include "ui/actions/ActionContext.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace ovl {

// The lock gate every action that reveals a Space's data passes. It judges the Space
// as stored now, not the copy a view showed: a view drawn before the lock was
// switched on must not let the data out, and the lock sheet checks the current secret.

// Whether the Space's lock is present and on. A Space no longer stored is judged by
// the value given.
bool isGated(const AppState& state, const Space& space);

// Asks the lock sheet to unlock the Space for `reason`, then runs `work` on the main
// thread when it agreed. Without a lock sheet, or when refused, nothing happens.
QCoro::Task<> withUnlock(ActionContext context, Space space, std::string reason, std::function<void()> work);

// For a gated Space, withUnlock without waiting for the answer; for any other, `work`
// at once.
void runUnlocked(const ActionContext& context, const Space& space, std::string reason,
                 std::function<void()> work);

} // namespace ovl
