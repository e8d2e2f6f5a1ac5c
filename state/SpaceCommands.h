#pragma once

#include "model/KeyCombo.h"
#include "model/lock/Date.h"
#include "model/lock/Uuid.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovl {

class AppState;
struct Space;
namespace platform {
struct ProcessExit;
} // namespace platform

// What a start handed over from the desktop brings along for the copy: the files or
// links it was asked to open, and the desktop's startup token variables.
struct CopyStart {
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
};

// The commands on Spaces: editing, ordering and muting them, opening and quitting
// their copies, and deleting them or everything. The state owns them and holds the
// Spaces; each command changes them through it, saves and announces the change. An
// id without a Space does nothing.
class SpaceCommands {
public:
    explicit SpaceCommands(AppState& state);

    // --- Edits ---
    // Stores an edited Space and saves; with `rebuild`, arranges a rebuild of its copy.
    void updateSpace(const Space& edited, bool rebuild);
    // Stores a new Space after the others and saves; a Space whose id is taken is not
    // added.
    void addSpace(const Space& space);
    // Switches the Space's opening at login and saves, which also switches Ombrivel's
    // own login item on when it is off. Only that field of the stored record changes:
    // a view's copy may be older than a change made meanwhile, which must not be
    // undone.
    void setSpaceOpensAtLogin(const Uuid& id, bool on);
    // Stores the Space's hot key (none clears it) and saves.
    void setSpaceHotKey(const Uuid& id, std::optional<KeyCombo> combo);
    // Gives the Spaces, in manual order, the numbered hot keys (none beyond the
    // ninth) and saves once.
    void numberHotKeysInOrder();
    // Moves the Space to `target` in manual order and numbers every Space's sortIndex
    // 0 to n-1 in the new order.
    void moveSpaces(const Uuid& id, std::int64_t target);
    void markOpened(const Uuid& id);

    // --- Muting ---
    // Sets or clears the mute of one Space: stores it, writes its muted-until file
    // and saves, also when the value is unchanged.
    void setMuted(const Uuid& id, std::optional<Date> until);
    // The end of a mute of `minutes` from `now`; none: until further notice. Throws
    // std::invalid_argument for a duration that is not a number of minutes from now
    // to the distant future.
    static Date muteEnd(std::optional<double> minutes, Date now);

    // --- Opening and quitting ---
    // With files or links in `start`, a running copy's launcher is started again with
    // them, as the desktop would, rather than only brought to the front.
    QCoro::Task<> openSpace(Uuid id, CopyStart start = {});
    void openAllSpaces(std::optional<std::string> sourceBundleID = std::nullopt);
    void openLoginSpaces();
    QCoro::Task<> quitSpace(Uuid id, std::chrono::milliseconds timeout);
    // Marks the Space's copy as stopping and asks each of its processes that still
    // lives to quit; nothing when none does. Does not wait.
    void askToQuit(const Uuid& spaceID);
    // As askToQuit, but each process is ended at once instead of being asked.
    void forceQuit(const Uuid& spaceID);

    // --- Deleting a Space and removing everything ---
    // Both quit the copies first and end once the files are gone; they report nothing
    // and remove only what lies where Ombrivel puts it.
    QCoro::Task<> deleteSpace(Uuid id);
    QCoro::Task<> removeEverything();

    // A Space's copy keeps its standard output and error here, the latest part only.
    static std::filesystem::path copyOutputLogFile(const Uuid& id);
    // A copy opened here that ends with a failure within this time raises the alert
    // "Couldn't open …", with this many of the last lines of its output.
    static constexpr std::chrono::milliseconds kOpenFailureTime = std::chrono::seconds(5);
    static constexpr std::size_t kOpenFailureLines = 20;
    // Whether a copy that ended so, after running so long, failed to open: an exit
    // status other than success, or a signal other than those that ask it to quit.
    static bool isOpenFailure(const platform::ProcessExit& exit, std::chrono::milliseconds ranFor);

    // Time-outs of quitSpace: one Space deleted, updated or cleared; per Space when
    // everything is removed.
    static constexpr std::chrono::milliseconds kQuitTimeout = std::chrono::seconds(6);
    static constexpr std::chrono::milliseconds kQuitTimeoutPerSpace = std::chrono::seconds(4);

private:
    void launchCopy(const Space& space, const CopyStart& start);
    void copyEnded(const Uuid& id, const platform::ProcessExit& exit, std::chrono::milliseconds ranFor);
    void quit(const Uuid& spaceID, bool force);

    AppState& m_state;
};

} // namespace ovl
