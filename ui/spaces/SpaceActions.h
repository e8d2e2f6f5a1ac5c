#pragma once

#include "builder/AppInfo.h"
#include "model/lock/Uuid.h"
#include "ui/actions/ActionContext.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class AppState;
class MainUIState;

// What the lists of Spaces reach beyond the state: the user actions with their
// dialogs, and the requests the window manager presents as sheets.
struct SpaceActions {
    using EditSet = std::function<void(std::optional<Uuid> setID, std::vector<Uuid> spaceIDs,
                                       std::optional<std::string> name)>;
    using NewSpace = std::function<void(std::optional<AppInfo> app)>;

    ActionContext actions;
    // Opens the Set editor on a Set, or on a new one holding `spaceIDs`.
    EditSet editSet;
    // Opens the New Space sheet, with the app chosen when one is given.
    NewSpace newSpace;

    AppState& state() const { return actions.state; }

    // The actions of a main window: the program's dialogs and lock sheet as `actions`
    // has them, and the sheets asked for through the window's navigation state.
    static SpaceActions forWindow(ActionContext actions, MainUIState& ui);
    // The same with Qt's dialogs and no lock sheet: a Space whose lock is on is then
    // never acted on.
    static SpaceActions forWindow(AppState& state, MainUIState& ui);
};

} // namespace ovl
