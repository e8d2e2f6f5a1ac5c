/*
 * Turns clicks on a Space's row into calls on the app's Space commands.
 */
#include "ui/menubar/MenuRowActions.h"

#include "state/AppState.h"
#include "state/SpaceCommands.h"

namespace ovl {

// The id comes by value, so it stays good should `close` destroy the row that held it.
void MenuRowActions::openSpace(AppState& state, Uuid spaceID, const std::function<void()>& close)
{
    if (close)
        close();
    state.spaceCommands().openSpace(spaceID); // runs on by itself
}

void MenuRowActions::playOrStop(AppState& state, const Uuid& spaceID, bool drawnAsRunning)
{
    if (!drawnAsRunning) {
        state.spaceCommands().openSpace(spaceID); // runs on by itself
        return;
    }
    state.spaceCommands().askToQuit(spaceID);
}

} // namespace ovl
