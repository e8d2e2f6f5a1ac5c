/*
 * Fills the set of callbacks behind the menu-bar panel's controls, each passing its request on to
 * the window manager, the switcher, the application state or Qt. Callbacks that need the state or
 * the window manager hold them by reference and run after this function has returned, so both must
 * outlive the panel's actions.
 */
#include "shell/MenuBarActions.h"

#include "services/LockMessage.h"
#include "shell/MenuActions.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/SpaceActions.h"
#include "ui/spaces/SpaceMenu.h"
#include "ui/switcher/SpaceSwitcherController.h"

#include <QApplication>

namespace ovl {

MenuBarPanel::Actions menuBarActions(AppState& state, WindowManager& windows)
{
    MenuBarPanel::Actions actions;
    actions.showSwitcher = [] { SpaceSwitcherController::shared().show(false); };
    actions.showMain = [&windows] { windows.showMain(); };
    actions.showPage = [&windows](AppPage page) { windows.showMain(SidebarItem::page(page)); };
    actions.newSpace = [&windows](std::optional<AppInfo> app) {
        windows.newSpace(std::move(app), std::nullopt, std::nullopt);
    };
    // Nobody needs to be listening; a copy that locks says so itself.
    actions.lockAll = [] { postLockNow(QStringLiteral("all")); };
    actions.quitOmbrivel = [] { QApplication::quit(); };
    actions.frontmostApp = [&state] { return state.buildCommands().findFrontmostApp(); };
    // The same menu as the main window's lists, with the window manager's sheets.
    actions.spaceMenu = [&state, &windows](const Space& space) {
        // Built afresh for each call. The temporary MenuActions ends with this line, which is fine
        // because actionContext() hands back a value. editSet and newSpace are assigned before
        // spaceMenuEntries receives the actions, so the entries can already reach the window
        // manager's sheets.
        SpaceActions spaceActions{MenuActions(state, windows).actionContext(), {}, {}};
        spaceActions.editSet = [&windows](std::optional<Uuid> setID, std::vector<Uuid> spaceIDs,
                                          std::optional<std::string> name) {
            windows.editSet(setID, std::move(spaceIDs), std::move(name));
        };
        spaceActions.newSpace = [&windows](std::optional<AppInfo> app) {
            windows.newSpace(std::move(app), std::nullopt, std::nullopt);
        };
        return spaceMenuEntries(space, spaceActions);
    };
    return actions;
}

} // namespace ovl
