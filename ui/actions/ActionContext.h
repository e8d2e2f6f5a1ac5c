#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"

#include <QCoro/QCoroTask>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class AppState;
class Dialogs;
class LockSheets;

// What proves the user's right to a locked Space before its data is touched: the
// lock sheet. Given the Space as stored now and a reason such as "back up Claude ·
// Work", answers true only when the user unlocked it; false on cancel or failure.
// Shows no alert and never throws.
class Unlocker {
public:
    virtual ~Unlocker() = default;
    virtual QCoro::Task<bool> unlock(Space space, std::string reason) = 0;
};

// What the user actions work with: the application state, the dialogs they ask the
// user with, the lock sheet, and what they ask of the windows above them. Copied
// into every action that waits, so each member must outlive the program's windows.
struct ActionContext {
    ActionContext(AppState& appState, Dialogs& userDialogs, Unlocker* lockSheet = nullptr)
        : state(appState), dialogs(userDialogs), unlocker(lockSheet)
    {
    }

    AppState& state;
    Dialogs& dialogs;
    // None while no lock sheet is installed: a Space whose lock is on is then never
    // acted on.
    Unlocker* unlocker;
    // The lock sheets the lock actions set a lock up with; none: they do nothing.
    LockSheets* lockSheets = nullptr;
    // Shows the main window.
    std::function<void()> showMain;
    // Takes these Spaces out of the main window's selection.
    std::function<void(const std::vector<Uuid>&)> deselect;
    // Ends the program; QCoreApplication::quit when none is given.
    std::function<void()> quit;
    // Hands the user to the desktop's settings of programs started at login; false
    // when none could be opened. The desktop's own settings when none is given.
    std::function<bool()> openLoginItemSettings;
    // The file of Ombrivel's own program that removing everything may move to the
    // Trash; platform::trashableProgramFile when none is given.
    std::function<std::optional<std::filesystem::path>()> trashableProgram;
};

} // namespace ovl
