/*
 * Locks by message: the state is created first, then "all" is posted.
 */
#include "ui/lock/LockSpacesIntent.h"

#include "services/LockMessage.h"
#include "state/AppState.h"

namespace ovl {

void LockSpacesIntent::perform()
{
    AppState::shared();
    postLockNow(QStringLiteral("all"));
}

} // namespace ovl
