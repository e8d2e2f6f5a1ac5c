/*
 * Carries out what the menu items ask for by handing it to the application state, the window
 * manager or the desktop. Commands that change something inside the main window call showMain
 * first, then set values on the window manager's ui object. actionContext bundles the state, the
 * dialogs and the lock sheet with callbacks into the window manager, for actions defined
 * elsewhere.
 */
#include "shell/MenuActions.h"

#include "services/LockMessage.h"
#include "services/UpdateChecker.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/SpaceCommands.h"
#include "ui/foundation/Dialogs.h"
#include "ui/foundation/SystemAuthenticator.h"
#include "ui/lock/LockSheet.h"
#include "ui/lock/UnlockAttempts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QWidget>

namespace ovl {

MenuActions::MenuActions(AppState& state, WindowManager& windows) : m_state(state), m_windows(windows) {}

MenuActions& MenuActions::shared()
{
    // Made on first use and never deleted, so the references that menu handlers keep stay valid
    // until the process ends.
    static auto* actions = new MenuActions(AppState::shared(), WindowManager::shared());
    return *actions;
}

ActionContext MenuActions::actionContext() const
{
    // The callbacks copy this pointer rather than `this`. The lock sheet is static, so it keeps
    // the window manager of the first call.
    WindowManager* windows = &m_windows;
    // One lock sheet for the program, over the main window when it can take a sheet.
    static auto* lockSheet = new LockSheet(SystemAuthenticator::system(), UnlockAttempts::shared(),
                                           [windows] { return windows->sheetHostWindow(); });
    ActionContext context{m_state, Dialogs::system(), lockSheet};
    context.lockSheets = lockSheet;
    context.showMain = [windows] { windows->showMain(); };
    context.deselect = [windows](const std::vector<Uuid>& ids) {
        // Edits a copy and writes it back once; an id that was not selected changes nothing.
        std::set<Uuid> selection = windows->ui().selection();
        if (selection.empty())
            return;
        for (const Uuid& id : ids)
            selection.erase(id);
        windows->ui().setSelection(std::move(selection));
    };
    return context;
}

void MenuActions::showPage(AppPage page)
{
    showList(SidebarItem::page(page));
}

void MenuActions::showList(const SidebarItem& list)
{
    m_windows.showMain(list);
}

void MenuActions::focusSearch()
{
    m_windows.showMain();
    // The request is a counter: going from 3 to 4 gives a new value even when the search was asked
    // for before.
    m_windows.ui().setSearchFocusRequest(m_windows.ui().searchFocusRequest() + 1);
}

void MenuActions::showWelcome()
{
    m_windows.showMain();
    m_windows.ui().setShowsWelcome(true);
}

void MenuActions::openWebsite()
{
    QDesktopServices::openUrl(UpdateChecker::websiteURL());
}

void MenuActions::contactSupport(SupportRequest::Kind kind)
{
    SupportDraft draft;
    draft.kind = kind;
    m_windows.showSupport(std::move(draft));
}

void MenuActions::quitAllSpaces()
{
    for (const Space& space : m_state.spaces())
        m_state.spaceCommands().askToQuit(space.id);
}

void MenuActions::lockAllSpaces()
{
    postLockNow(QStringLiteral("all"));
}

void MenuActions::openNewSetEditor()
{
    m_windows.editSet(std::nullopt, {}, std::nullopt);
}

void MenuActions::hideWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            window->hide();
}

void MenuActions::quitOmbrivel()
{
    QCoreApplication::quit();
}

} // namespace ovl
