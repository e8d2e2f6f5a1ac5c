#pragma once

#include "services/SupportRequest.h"
#include "ui/actions/ActionContext.h"
#include "ui/navigation/AppPage.h"
#include "ui/navigation/MainUIState.h"

namespace ovl {

class AppState;
class WindowManager;

// What Ombrivel's own menu items do: each shows what it needs through the window
// manager and its navigation state, or starts an operation of the application state.
// Operations that take a while run on in tasks of their own. Main thread only.
class MenuActions {
public:
    MenuActions(AppState& state, WindowManager& windows);
    // Over the shared application state and window manager, created on first use.
    static MenuActions& shared();

    AppState& state() const { return m_state; }
    WindowManager& windows() const { return m_windows; }
    // What the user actions need: this state, and the main window shown on request.
    ActionContext actionContext() const;

    void showPage(AppPage page);
    // `list` is all or running.
    void showList(const SidebarItem& list);
    void focusSearch();
    void showWelcome();
    void openWebsite();
    void contactSupport(SupportRequest::Kind kind);
    // Asks every running copy to quit, marking each as quitting first.
    void quitAllSpaces();
    void lockAllSpaces();
    void openNewSetEditor();
    // Hides every window of Ombrivel's; asking for one again shows it.
    void hideWindows();
    // Quits Ombrivel the usual way, so its shut-down runs.
    void quitOmbrivel();

private:
    AppState& m_state;
    WindowManager& m_windows;
};

} // namespace ovl
