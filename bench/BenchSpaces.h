/*
 * Generates made-up Spaces and Sets in memory for the benchmarks and gives them a shared clock.
 * The Spaces come first, since the Sets refer to them by the random ids they were given. All other
 * fields follow from the index, so two runs differ in nothing but the ids. Nothing here touches
 * the disk.
 */
#pragma once

#include "builder/SpaceBuilder.h"
#include "model/Space.h"
#include "model/SpaceSet.h"

#include <chrono>
#include <string>
#include <vector>

namespace ovl::bench {

// Registry-like Spaces with every kind of field filled: badges, engines, hot keys,
// builds and, for every fourth, a lock.
inline std::vector<Space> makeSpaces(int count)
{
    std::vector<Space> spaces;
    spaces.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        Space space;
        space.id = Uuid::random();
        space.name = "Space " + std::to_string(i);
        space.colorHex = "3B8FD9";
        space.badge = i % 3 == 0 ? SpaceBadge::emoji("\U0001F680") : SpaceBadge::letter();
        space.showsRing = true;
        // Twenty source apps shared in turn: of 1,000 Spaces, numbers 0, 20, 40 and so on, 50 in
        // all, come from the same one.
        space.source = {"com.example.app" + std::to_string(i % 20), "App " + std::to_string(i % 20),
                        "/Applications/App.app", "1.2.3"};
        // Cycles through the engine values 0, 1 and 2 in step with the badge, so the Spaces with
        // an emoji all have engine 0.
        space.engine = AppEngine(i % 3);
        space.options.extraArguments = {"--profile", std::to_string(i)};
        if (i % 2 == 0)
            space.hotKey = KeyCombo{18, 0x900, "1"};
        // One second apart, so that no two Spaces tie when ordered by date.
        space.createdAt = Date(std::chrono::seconds(1700000000 + i));
        space.lastOpenedAt = Date(std::chrono::seconds(1700100000 + i));
        space.sortIndex = i;
        space.folderName = "App-Space-" + std::to_string(i);
        space.cliSlug = "space-" + std::to_string(i);
        space.build = BuildInfo{"/Applications/Ombrivel/App.app", "1.2.3|123|1700000000|4096", "1.2.3",
                                Date(std::chrono::seconds(1700000500)), SpaceBuilder::kCurrentRecipe};
        if (i % 4 == 0) {
            space.lock = SpaceLock();
            space.lock->method = SpaceLock::Method::Pin;
            space.lock->passcode = SpaceLock::Passcode{
                "c2FsdHNhbHRzYWx0c2FsdA==", "aGFzaGhhc2hoYXNoaGFzaGhhc2hoYXNoaGFzaGhhc2g=", 210000};
            space.lock->pinLength = 6;
        }
        spaces.push_back(std::move(space));
    }
    return spaces;
}

using BenchClock = std::chrono::steady_clock;

// Reads the steady clock, which a change of the system time does not move.
inline double millisecondsSince(BenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}

// Sets of ten Spaces each, taken in turn from `spaces`.
inline std::vector<SpaceSet> makeSets(int count, const std::vector<Space>& spaces)
{
    std::vector<SpaceSet> sets;
    for (int i = 0; i < count; ++i) {
        SpaceSet set;
        set.id = Uuid::random();
        set.name = "Set " + std::to_string(i);
        set.emoji = "\U0001F4BC";
        set.colorHex = "E5484D";
        set.sortIndex = i;
        set.createdAt = Date(std::chrono::seconds(1700000000 + i));
        // Set 3 takes Spaces 30 to 39; with 1,000 Spaces, Set 100 starts again at 0. With fewer
        // than ten Spaces a Set lists some twice, and with none it stays empty, which also avoids
        // a remainder by zero.
        for (std::size_t member = 0; member < 10 && !spaces.empty(); ++member)
            set.spaceIDs.push_back(spaces[(std::size_t(i) * 10 + member) % spaces.size()].id);
        sets.push_back(std::move(set));
    }
    return sets;
}

} // namespace ovl::bench
