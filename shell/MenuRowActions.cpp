#include "shell/MenuRowActions.h"

#include "platform/ProcessTable.h"
#include "platform/ProcessWorkspace.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"

namespace ovl {

void MenuRowActions::openSpace(AppState& state, Uuid spaceID, const std::function<void()>& close)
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
    // The monitor hears of an ended process a moment later; one that has ended
    // already is not asked to quit and marks nothing as stopping.
    auto apps = monitor.runningApps(spaceID);
    std::erase_if(apps, [](const auto& app) { return !platform::isAlive(app.identity); });
    if (apps.empty())
        return;
    monitor.markStopping(spaceID);
    for (const auto& app : apps)
        platform::ProcessWorkspace::terminate(app);
}

} // namespace ovl
