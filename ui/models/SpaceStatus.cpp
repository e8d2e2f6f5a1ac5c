/*
 * Gathers what several parts of the application state hold about one Space into a plain snapshot,
 * and turns that snapshot into row text and keycaps. read() does the lookups; rowText() and
 * keycaps() work on the stored fields alone, so a snapshot has to be read again to show a change.
 * Launch and quit marks are looked up by the copy's bundle identifier, builds and process state by
 * the Space's id.
 */
#include "ui/models/SpaceStatus.h"

#include "platform/ByteCountFormatter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"

#include <algorithm>
#include <limits>

namespace ovl {

SpaceStatus SpaceStatus::read(const AppState& state, const Space& space, Date now)
{
    const RunningMonitor& monitor = state.running();
    const std::string bundleID = space.copyBundleID();
    const auto& builds = state.buildCommands().buildStates();
    const auto build = builds.find(space.id);

    SpaceStatus status;
    status.building = build != builds.end() && build->second.isBuilding();
    status.signing = status.building && build->second.step == BuildStep::sign;
    // An entry that is no longer building counts as a failure; a Space without an entry has
    // neither flag set.
    status.buildFailed = build != builds.end() && !build->second.isBuilding();
    status.missingSource = state.missingSources().count(space.id) != 0;
    status.running = monitor.isRunning(space.id);
    status.openFailed = !status.running && state.openFailures().count(space.id) != 0;
    status.unprotected = status.running && state.unprotectedCopies().count(space.id) != 0;
    status.launching = monitor.launching().count(bundleID) != 0;
    status.stopping = monitor.stopping().count(bundleID) != 0;
    status.outdated = state.buildCommands().isOutdated(space);
    status.hasBuild = space.build.has_value();
    status.footprint = monitor.footprint(space.id);
    status.busy = state.isBusy(space);
    status.muted = isMuted(space.mutedUntil, now);
    status.locked = showsLock(state.lockedSpaces().count(space.id) != 0, status.running);
    status.hotKey = state.effectiveHotKey(space);
    if (const auto report = state.storage().find(space.id); report != state.storage().end())
        status.storage = report->second.total();
    return status;
}

std::string SpaceStatus::rowText() const
{
    // The order decides when several flags hold: a running copy whose Space is being rebuilt reads
    // "Building…", and a running outdated one reads "Open".
    if (building)
        return "Building\u2026";
    if (running)
        return footprint ? "Open \u00b7 " + memoryText(*footprint) : "Open";
    if (launching)
        return "Opening\u2026";
    if (!outdated || !hasBuild)
        return "Not open";
    return "Update ready";
}

std::vector<std::string> SpaceStatus::keycaps() const
{
    return hotKey ? hotKey->keycaps() : std::vector<std::string>{};
}

bool SpaceStatus::isMuted(const std::optional<Date>& mutedUntil, Date now)
{
    // A mute that ends exactly at now is already over.
    return mutedUntil && *mutedUntil > now;
}

std::string SpaceStatus::memoryText(std::uint64_t bytes)
{
    // The system's formatter takes a signed count.
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Counts above 2^63 - 1 are shown as that largest value instead of turning negative in the
    // conversion.
    return platform::ByteCountFormatter::memoryString(std::min(bytes, kLargest));
}

} // namespace ovl
