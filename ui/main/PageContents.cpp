/*
 * Turns a page of the catalogue into a newly allocated widget, wired to what it needs from the
 * context: the application state, the navigation state, the preferences, the user actions or the
 * window's requests. No parent is passed to the new page, so the caller has to take ownership of
 * it.
 */
#include "ui/main/PageContents.h"

#include "ui/lock/LockPage.h"
#include "ui/main/DetailColumns.h"
#include "ui/pages/AutomationPage.h"
#include "ui/pages/BackupsPage.h"
#include "ui/pages/NotificationsPage.h"
#include "ui/pages/ShortcutsPage.h"
#include "ui/pages/SignInLinksPage.h"
#include "ui/pages/StoragePage.h"
#include "ui/pages/TerminalPage.h"
#include "ui/sets/SetsPage.h"
#include "ui/settings/GeneralPage.h"
#include "ui/settings/NewSpaceDefaultsPage.h"
#include "ui/settings/UpdatesPage.h"

#include "state/AppState.h"

namespace ovl {

QWidget* makePageContent(AppPage page, const MainViewContext& context)
{
    AppState& state = context.state;
    // The request is copied into the lambda, so the page can still call it after the context
    // object is gone. An empty request makes the call do nothing, where calling it unchecked would
    // throw std::bad_function_call.
    const std::function<void()> newSpace = [request = context.newSpace] {
        if (request)
            request();
    };
    switch (page) {
    case AppPage::updates:
        return new UpdatesPage(state);
    case AppPage::sets:
        return new SetsPage(setActions(context));
    case AppPage::lock:
        return new LockPage(context.actionContext(), newSpace);
    case AppPage::shortcuts:
        return new ShortcutsPage(state, newSpace);
    case AppPage::notifications:
        return new NotificationsPage(state, newSpace);
    case AppPage::links:
        return new SignInLinksPage(context.actionContext(), newSpace);
    case AppPage::terminal:
        return new TerminalPage(context.actionContext());
    case AppPage::backups:
        return new BackupsPage(context.actionContext(), newSpace);
    case AppPage::automation:
        // The link request is copied, but the navigation state is captured by reference and so
        // must outlive the page.
        return new AutomationPage(
            state, [&ui = context.ui] { ui.setSidebar(SidebarItem::page(AppPage::terminal)); },
            [open = context.openLink](const QString& link) {
                if (open)
                    open(link);
            });
    case AppPage::storage:
        return new StoragePage(context.actionContext(), newSpace);
    case AppPage::general:
        return new GeneralPage(state, context.ui,
                               GeneralPage::Actions{context.showMain, context.showSupport});
    case AppPage::spaces:
        return new NewSpaceDefaultsPage(state.prefs());
    }
    // Reached only by a value that matches no case. Without a default label, a compiler can warn
    // when a new page has no case here.
    return nullptr;
}

} // namespace ovl
