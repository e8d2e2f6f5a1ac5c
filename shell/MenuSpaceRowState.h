#pragma once

#include "model/KeyCombo.h"
#include "model/lock/Date.h"
#include "model/Space.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class AppState;

// What one row of the menu-bar panel shows of a Space: read afresh from the shared
// state every time the row is drawn, so the row itself keeps nothing.
struct MenuSpaceRowState {
    // The facts the status line is decided from.
    struct StatusFacts {
        bool building = false;
        bool running = false;
        bool launching = false;
        bool outdated = false;
        bool hasBuild = false;
        std::optional<std::uint64_t> footprint; // none until the copy has been sampled
    };

    bool running = false;
    // A launch or quit was asked for and has not happened yet, or a build runs: the
    // play/stop button shows progress and takes no clicks.
    bool busy = false;
    bool muted = false;
    bool locked = false;
    std::string statusText;
    // One cap per key of the Space's hot key; empty when it has none or Space
    // shortcuts are off.
    std::vector<std::string> keycaps;
    // When the row must look again because a mute runs out; none when nothing will
    // change by itself.
    std::optional<Date> nextMuteEnd;

    static MenuSpaceRowState read(const AppState& state, const Space& space, Date now);

    // The first of: "Building…", "Open · <memory>" / "Open", "Opening…", "Not open"
    // for a current or never-built copy, "Update ready".
    static std::string statusFor(const StatusFacts& facts);
    // Only a mute that ends after `now` counts; an expired one is ignored.
    static bool isMuted(const std::optional<Date>& mutedUntil, Date now);
    // A copy that reported itself locked and has quit since is not locked any more.
    static bool showsLock(bool reportedLocked, bool running) { return reportedLocked && running; }
    static std::vector<std::string> keycapsFor(const std::optional<KeyCombo>& hotKey);
    // How long a timer should wait to redraw at `end`, capped to what a timer can
    // hold; the row then reads again and, for a longer mute, waits once more.
    static std::chrono::milliseconds delayUntil(Date end, Date now);

    static std::string memoryText(std::uint64_t bytes);
};

} // namespace ovl
