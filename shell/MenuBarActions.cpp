#include "shell/MenuBarActions.h"

#include "services/LockMessage.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "ui/navigation/MainUIState.h"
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
    actions.frontmostApp = [&state] { return state.frontmostAppInfo(); };
    return actions;
}

} // namespace ovl
