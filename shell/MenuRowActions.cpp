#include "shell/MenuRowActions.h"

#include "platform/ProcessWorkspace.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"

namespace ovl {

void MenuRowActions::openSpace(AppState& state, const Uuid& spaceID, const std::function<void()>& close)
{
    if (close)
        close();
    state.openSpace(spaceID); // runs on by itself
}

void MenuRowActions::playOrStop(AppState& state, const Uuid& spaceID, bool drawnAsRunning)
{
    if (!drawnAsRunning) {
        state.openSpace(spaceID); // runs on by itself
        return;
    }
    if (!state.spaceWithID(spaceID))
        return;
    RunningMonitor& monitor = state.running();
    const auto apps = monitor.runningApps(spaceID);
    if (apps.empty())
        return;
    monitor.markStopping(spaceID);
    for (const auto& app : apps)
        platform::ProcessWorkspace::terminate(app);
}

} // namespace ovl
