#include "platform/SpaceProcesses.h"

namespace ovl::platform {

std::vector<SpaceProcess> scanSpaceProcesses()
{
    // Most processes of a desktop carry no Space id; their environment is read once
    // and nothing else of them is.
    return scanSpaceProcesses(ProcessTable::current(
        [](pid_t pid) { return !processEnvironmentValue(pid, kSpaceIdVariable).value_or("").empty(); }));
}

std::vector<SpaceProcess> scanSpaceProcesses(const ProcessTable& table)
{
    std::vector<SpaceProcess> found;
    for (const auto& entry : table.entries()) {
        auto spaceId = processEnvironmentValue(entry.identity.pid, kSpaceIdVariable);
        if (!spaceId || spaceId->empty())
            continue;
        if (entry.parent > 0 && processEnvironmentValue(entry.parent, kSpaceIdVariable) == spaceId)
            continue;
        // Re-check after reading: a process that ended and whose id was reused in
        // between must not be reported under the old identity.
        if (!isAlive(entry.identity))
            continue;
        found.push_back({entry.identity, *spaceId,
                         processExecutable(entry.identity.pid).value_or(std::filesystem::path()),
                         processEnvironmentValue(entry.identity.pid, kSpaceRootVariable).value_or("")});
    }
    return found;
}

} // namespace ovl::platform
