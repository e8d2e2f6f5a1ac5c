/*
 * Works from one list of processes, so nothing is marked as stopping when it is empty, and marking
 * comes before the first request to end.
 */
#include "shell/QuitRequest.h"

#include "platform/ProcessWorkspace.h"
#include "services/RunningMonitor.h"

namespace ovl {

bool askToQuit(RunningMonitor& running, const Uuid& spaceID)
{
    const auto applications = running.runningApps(spaceID);
    if (applications.empty())
        return false;
    running.markStopping(spaceID);
    for (const auto& application : applications)
        platform::ProcessWorkspace::terminate(application);
    return true;
}

} // namespace ovl
