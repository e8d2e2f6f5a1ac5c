/*
 * Turns the shared state into the values one menu row draws. The reading function gathers facts
 * from the running monitor, the build states and the Space, then leaves the decisions to small
 * static functions that work on plain values. The current time is passed in, so one reading judges
 * everything by the same moment.
 */
#include "shell/MenuSpaceRowState.h"

#include "platform/ByteCountFormatter.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"

#include <algorithm>
#include <limits>

namespace ovl {

MenuSpaceRowState MenuSpaceRowState::read(const AppState& state, const Space& space, Date now)
{
    const RunningMonitor& monitor = state.running();
    // Launch marks are looked up by the copy's bundle id, unlike the processes and the footprint,
    // which go by the Space's id.
    const std::string bundleID = space.copyBundleID();
    const auto build = state.buildStates().find(space.id);

    StatusFacts facts;
    facts.building = build != state.buildStates().end() && build->second.isBuilding();
    facts.running = monitor.isRunning(space.id);
    facts.launching = monitor.launching().count(bundleID) != 0;
    facts.outdated = state.isOutdated(space);
    facts.hasBuild = space.build.has_value();
    facts.footprint = monitor.footprint(space.id);

    MenuSpaceRowState row;
    row.running = facts.running;
    row.busy = state.isBusy(space);
    row.muted = isMuted(space.mutedUntil, now);
    row.locked = showsLock(state.lockedSpaces().count(space.id) != 0, facts.running);
    row.statusText = statusFor(facts);
    row.keycaps = keycapsFor(state.effectiveHotKey(space));
    // An expired mute leaves the field empty, so a past moment is never given as the time to look
    // again.
    if (row.muted)
        row.nextMuteEnd = space.mutedUntil;
    return row;
}

std::string MenuSpaceRowState::statusFor(const StatusFacts& facts)
{
    if (facts.building)
        return "Building\u2026";
    if (facts.running)
        return facts.footprint ? "Open \u00b7 " + memoryText(*facts.footprint) : "Open";
    if (facts.launching)
        return "Opening\u2026";
    // Reached only when the copy neither builds, runs nor launches, so an outdated copy that is
    // open still reads "Open".
    if (!facts.outdated || !facts.hasBuild)
        return "Not open";
    return "Update ready";
}

bool MenuSpaceRowState::isMuted(const std::optional<Date>& mutedUntil, Date now)
{
    return mutedUntil && *mutedUntil > now;
}

std::vector<std::string> MenuSpaceRowState::keycapsFor(const std::optional<KeyCombo>& hotKey)
{
    return hotKey ? hotKey->keycaps() : std::vector<std::string>{};
}

std::chrono::milliseconds MenuSpaceRowState::delayUntil(Date end, Date now)
{
    using std::chrono::milliseconds;
    if (end <= now)
        return milliseconds(0);
    // A timer counts in an int of milliseconds; a mute "until further notice" lies
    // centuries ahead.
    constexpr milliseconds longest(std::numeric_limits<int>::max());
    // Rounded up so the wait is not shorter than the time left: 1.2 ms becomes 2 ms, where 1 ms
    // would end with the mute still on. The cap is about 24.8 days, so a 30-day mute takes two
    // waits.
    const auto remaining = std::chrono::ceil<milliseconds>(end - now);
    return std::min(remaining, longest);
}

std::string MenuSpaceRowState::memoryText(std::uint64_t bytes)
{
    // The system's formatter takes a signed count.
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return platform::ByteCountFormatter::memoryString(std::min(bytes, largest));
}

} // namespace ovl
