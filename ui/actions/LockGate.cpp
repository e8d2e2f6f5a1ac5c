/*
 * Decides from the stored copy of a Space, found by its id, whether work may run at once or must
 * wait for the unlocker's agreement.
 */
#include "ui/actions/LockGate.h"

#include "state/AppState.h"

namespace ovl {

namespace {

Space storedOrGiven(const AppState& state, const Space& space)
{
    return state.spaceWithID(space.id).value_or(space);
}

} // namespace

bool isGated(const AppState& state, const Space& space)
{
    const Space current = storedOrGiven(state, space);
    return current.lock && current.lock->enabled;
}

QCoro::Task<> withUnlock(ActionContext context, Space space, std::string reason, std::function<void()> work)
{
    if (!context.unlocker)
        co_return;
    auto asking = context.unlocker->unlock(storedOrGiven(context.state, space), std::move(reason));
    const bool unlocked = co_await std::move(asking);
    if (unlocked && work)
        work();
}

void runUnlocked(const ActionContext& context, const Space& space, std::string reason,
                 std::function<void()> work)
{
    // The task is dropped, so the caller goes on before the user answers; withUnlock holds its
    // arguments by value, since the caller's references may be gone by then.
    if (isGated(context.state, space))
        withUnlock(context, space, std::move(reason), std::move(work));
    else if (work)
        work();
}

} // namespace ovl
