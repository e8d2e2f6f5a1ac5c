/*
 * Picks the supplied actions when there are any, and otherwise builds the window's default ones on
 * each call.
 */
#include "ui/main/MainViewContext.h"

#include "ui/spaces/SpaceActions.h"

namespace ovl {

ActionContext MainViewContext::actionContext() const
{
    if (actions)
        return *actions;
    return SpaceActions::forWindow(state, ui).actions;
}

} // namespace ovl
