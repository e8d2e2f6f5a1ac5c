#pragma once

#include "model/KeyCombo.h"
#include "model/lock/Date.h"
#include "model/Space.h"

#include <QMetaType>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class AppState;

// What the shared state says of one Space at a moment: its build, its copy's
// processes and memory, the marks of an asked launch or quit, its mute, lock and hot
// key. The lists of Spaces read it afresh whenever one of these changes; each view
// decides its own words from it.
struct SpaceStatus {
    bool building = false;
    // The build has come to signing the copy.
    bool signing = false;
    bool buildFailed = false;
    // The copy ended within seconds of opening (AppState::openFailures).
    bool openFailed = false;
    // The copy runs without its runtime library at work: no label, no lock.
    bool unprotected = false;
    // The original app is no longer where the Space found it.
    bool missingSource = false;
    bool running = false;
    bool launching = false;
    bool stopping = false;
    // The original app changed since the copy was built.
    bool outdated = false;
    bool hasBuild = false;
    // None until the copy has been sampled.
    std::optional<std::uint64_t> footprint;
    // A launch or quit was asked for and has not happened yet, or a build runs: the
    // play/stop button shows progress and takes no clicks.
    bool busy = false;
    bool muted = false;
    // The copy reported itself locked and still runs.
    bool locked = false;
    // The Space's own shortcut while Space shortcuts are on.
    std::optional<KeyCombo> hotKey;
    // The size on disk of the Space's last storage report; none before one arrived.
    std::optional<std::int64_t> storage;

    bool operator==(const SpaceStatus&) const = default;

    static SpaceStatus read(const AppState& state, const Space& space, Date now);

    // The status line of a Space's row in the menu-bar panel, the first of:
    // "Building…", "Open · <memory>" / "Open", "Opening…", "Not open" for a current
    // or never-built copy, "Update ready".
    std::string rowText() const;
    // One cap per key of the hot key; empty without one.
    std::vector<std::string> keycaps() const;

    // Only a mute that ends after `now` counts; an expired one is ignored.
    static bool isMuted(const std::optional<Date>& mutedUntil, Date now);
    // A copy that reported itself locked and has quit since is not locked any more.
    static bool showsLock(bool reportedLocked, bool running) { return reportedLocked && running; }
    static std::string memoryText(std::uint64_t bytes);
};

} // namespace ovl

Q_DECLARE_METATYPE(ovl::SpaceStatus)
