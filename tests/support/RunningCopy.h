#pragma once

#include "ChildProcess.h"
#include "SampleSpaces.h"

#include "model/Space.h"
#include "platform/ProcessWorkspace.h"
#include "platform/SpaceProcesses.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"

#include <QTest>

#include <memory>

namespace ovl::test {

// A process standing in for the running copy of `space`: it carries the Space's id,
// as a copy's launcher passes it on. The monitor finds it at its own pace.
inline std::unique_ptr<ChildProcess> runCopy(const Space& space)
{
    return std::make_unique<ChildProcess>(std::vector<std::string>{"sleep", "30"}, copyVariables(space));
}

// The same, once the state's monitor has seen it. Empty when the monitor did not see
// it in time; the caller checks.
inline std::unique_ptr<ChildProcess> startRunningCopy(AppState& state, const Space& space)
{
    auto copy = runCopy(space);
    if (!QTest::qWaitFor([&] { return state.running().refresh(), state.running().isRunning(space.id); },
                         5000))
        return nullptr;
    return copy;
}

// Ends at once every process that carries one of these Space ids, so that no copy a
// test started outlives it.
inline void forceEndCopiesOf(const std::vector<Uuid>& spaceIDs)
{
    for (const platform::SpaceProcess& process : platform::scanSpaceProcesses())
        for (const Uuid& id : spaceIDs)
            if (process.spaceId == id.toString())
                platform::ProcessWorkspace::forceTerminate(process);
}

} // namespace ovl::test
