/*
 * Builds the menu bar: makeMainMenu calls one function per menu, in the order the menus appear,
 * and each fills a QMenu that the bar owns. A ClosureMenuItem simply runs its handler, while the
 * StandardMenuItem entries are made from a function on a window, the name of a slot, or a
 * condition with an action. Handlers hold references to the MenuActions, or to the state and
 * window manager it gives out, so these have to outlive the bar. Nothing a handler does happens
 * while the bar is being built.
 */
#include "shell/MainMenu.h"

#include "services/UpdateChecker.h"
#include "shell/ClosureMenuItem.h"
#include "shell/MenuActions.h"
#include "shell/SetsMenu.h"
#include "shell/StandardMenuItem.h"
#include "shell/WindowManager.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/actions/DataActions.h"
#include "ui/foundation/KeyNames.h"
#include "ui/switcher/SpaceSwitcherController.h"

#include <QMenu>
#include <QWidget>

#include <utility>

namespace ovl {

namespace {

// The keys that texts name come from ui/foundation's KeyNames, so a text and its menu
// item never disagree.
using Handler = std::function<void()>;

// QMenu::addAction takes no ownership of an action made elsewhere, so the menu is also passed as
// the item's parent and deletes it when it goes.
void add(QMenu& menu, const QString& title, const QKeySequence& key, Handler handler)
{
    menu.addAction(new ClosureMenuItem(title, key, std::move(handler), &menu));
}

// The empty key sequence leaves the item without a shortcut.
void add(QMenu& menu, const QString& title, Handler handler)
{
    add(menu, title, QKeySequence(), std::move(handler));
}

// QMenuBar::addMenu leaves ownership with the caller, so the bar is made the parent. The menu then
// lives as long as the bar, which is why the callers can keep a plain reference to it.
QMenu* addMenu(QMenuBar& bar, const QString& title)
{
    auto* menu = new QMenu(title, &bar);
    bar.addMenu(menu);
    StandardMenuItem::validateWhileOpen(*menu);
    return menu;
}

void addFileMenu(QMenuBar& bar, MenuActions& actions)
{
    QMenu& menu = *addMenu(bar, QStringLiteral("File"));
    // The lambdas capture this local reference by reference, which binds them to the WindowManager
    // itself; they stay valid after this function returns.
    WindowManager& windows = actions.windows();
    add(menu, QStringLiteral("New Space\u2026"), QKeySequence(keys::newSpace()),
        [&windows] { windows.newSpace(std::nullopt, std::nullopt, std::nullopt); });
    // The context is made when the item is chosen, not here, so building the menu does not create
    // the lock sheet that actionContext makes on its first call.
    add(menu, QStringLiteral("Restore from Backup\u2026"), Qt::CTRL | Qt::Key_O,
        [&actions] { restoreBackupAction(actions.actionContext()); });
    menu.addSeparator();
    menu.addAction(StandardMenuItem::windowCommand(
        QStringLiteral("Close Window"), Qt::CTRL | Qt::Key_W, [](QWidget& window) { window.close(); },
        &menu));
    // Linux desktops put Quit last in File; there is no application menu to hold it.
    menu.addAction(new StandardMenuItem(
        QStringLiteral("Quit"), QKeySequence(keys::quit()), [] { return true; },
        [&actions] { actions.quitOmbrivel(); }, &menu));
}

void addEditMenu(QMenuBar& bar, MenuActions& actions)
{
    QMenu& menu = *addMenu(bar, QStringLiteral("Edit"));
    // The slot is passed as text, so the compiler cannot catch a misspelt name. The lambda holds
    // the local `menu` and is used only inside this function.
    const auto focus = [&menu](const QString& title, const QKeySequence& key, const char* slot) {
        menu.addAction(StandardMenuItem::focusCommand(title, key, slot, &menu));
    };
    focus(QStringLiteral("Undo"), Qt::CTRL | Qt::Key_Z, "undo()");
    focus(QStringLiteral("Redo"), Qt::CTRL | Qt::SHIFT | Qt::Key_Z, "redo()");
    menu.addSeparator();
    focus(QStringLiteral("Cut"), Qt::CTRL | Qt::Key_X, "cut()");
    focus(QStringLiteral("Copy"), Qt::CTRL | Qt::Key_C, "copy()");
    focus(QStringLiteral("Paste"), Qt::CTRL | Qt::Key_V, "paste()");
    focus(QStringLiteral("Select All"), Qt::CTRL | Qt::Key_A, "selectAll()");
    menu.addSeparator();
    // Not a focus command like the items above: it goes through focusSearch, which brings up the
    // main window first.
    add(menu, QStringLiteral("Find\u2026"), Qt::CTRL | Qt::Key_F, [&actions] { actions.focusSearch(); });
    menu.addSeparator();
    // Where GNOME's and KDE's applications with a menu bar keep their settings.
    add(menu, QStringLiteral("Preferences\u2026"), Qt::CTRL | Qt::Key_Comma,
        [&actions] { actions.showPage(AppPage::general); });
}

void addGoMenu(QMenuBar& bar, MenuActions& actions)
{
    QMenu& menu = *addMenu(bar, QStringLiteral("Go"));
    add(menu, QStringLiteral("All Spaces"), [&actions] { actions.showList(SidebarItem::all()); });
    add(menu, QStringLiteral("Running"), [&actions] { actions.showList(SidebarItem::running()); });
    menu.addSeparator();
    // The menu's own order, Updates last; the titles are the pages'.
    const AppPage pages[] = {
        AppPage::sets,    AppPage::lock,     AppPage::shortcuts, AppPage::notifications,
        AppPage::links,   AppPage::terminal, AppPage::backups,   AppPage::automation,
        AppPage::storage, AppPage::general,  AppPage::spaces,    AppPage::updates,
    };
    // The array's size is deduced, so a new AppPage value left out of it simply has no item here,
    // without a compile error.
    for (const AppPage page : pages) {
        const std::string_view text = title(page);
        // The length goes along because a string_view need not end in a null character. The
        // handler copies `page`, since the loop variable is gone by the time the item is chosen.
        add(menu, QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
            [&actions, page] { actions.showPage(page); });
    }
}

void addSpacesMenu(QMenuBar& bar, MenuActions& actions, SetsMenu& sets)
{
    QMenu& menu = *addMenu(bar, QStringLiteral("Spaces"));
    AppState& state = actions.state();
    // The switcher is looked up when the item is chosen, so building the menu does not touch it.
    add(menu, QStringLiteral("Space Switcher"), Qt::CTRL | Qt::Key_K,
        [] { SpaceSwitcherController::shared().show(false); });
    menu.addSeparator();
    add(menu, QStringLiteral("Open All Spaces"), [&state] { state.openAllSpaces(); });
    add(menu, QStringLiteral("Quit All Spaces"), [&actions] { actions.quitAllSpaces(); });
    menu.addSeparator();
    // Parented to the Spaces menu, which deletes it. No items are added here; that is left to
    // `sets`.
    auto* setsMenu = new QMenu(QStringLiteral("Space Sets"), &menu);
    sets.attach(*setsMenu);
    menu.addMenu(setsMenu);
    menu.addSeparator();
    add(menu, QStringLiteral("Lock All Spaces"), QKeySequence(keys::lockAllSpaces()),
        [&actions] { actions.lockAllSpaces(); });
    menu.addSeparator();
    add(menu, QStringLiteral("Update Outdated Spaces"),
        [&state] { state.buildCommands().updateOutdatedSpaces(false); });
    // Only opens the terminal page; choosing this item installs nothing by itself.
    add(menu, QStringLiteral("Install the ombrix Command\u2026"),
        [&actions] { actions.showPage(AppPage::terminal); });
}

void addWindowMenu(QMenuBar& bar, MenuActions& actions)
{
    QMenu& menu = *addMenu(bar, QStringLiteral("Window"));
    menu.addAction(StandardMenuItem::windowCommand(
        QStringLiteral("Minimize"), Qt::CTRL | Qt::Key_M, [](QWidget& window) { window.showMinimized(); },
        &menu));
    // One item works both ways: a maximized window goes back to its normal size. The last argument
    // is a condition on the window, false when its size is fixed: with minimum and maximum both
    // 400 by 300, there is nothing to maximize.
    menu.addAction(StandardMenuItem::windowCommand(
        QStringLiteral("Maximize"), {},
        [](QWidget& window) { window.isMaximized() ? window.showNormal() : window.showMaximized(); }, &menu,
        [](const QWidget& window) { return window.minimumSize() != window.maximumSize(); }));
    // Hiding other applications is the desktop's; Ombrivel hides only its own windows.
    menu.addAction(new StandardMenuItem(
        QStringLiteral("Hide Ombrivel"), Qt::CTRL | Qt::Key_H, [] { return true; },
        [&actions] { actions.hideWindows(); }, &menu));
    menu.addSeparator();
    WindowManager& windows = actions.windows();
    add(menu, QStringLiteral("Ombrivel"), Qt::CTRL | Qt::Key_0, [&windows] { windows.showMain(); });
    // The desktop lists the windows itself; the main window is reached above.
}

void addHelpMenu(QMenuBar& bar, MenuActions& actions)
{
    QMenu& menu = *addMenu(bar, QStringLiteral("Help"));
    add(menu, QStringLiteral("Welcome to Ombrivel"), [&actions] { actions.showWelcome(); });
    add(menu, QStringLiteral("Ombrivel Website"), [&actions] { actions.openWebsite(); });
    menu.addSeparator();
    using Kind = SupportRequest::Kind;
    // The three support items take the same path and differ only in the kind set on the draft.
    add(menu, QStringLiteral("Report a Bug\u2026"), [&actions] { actions.contactSupport(Kind::problem); });
    add(menu, QStringLiteral("Suggest a Feature\u2026"), [&actions] { actions.contactSupport(Kind::idea); });
    add(menu, QStringLiteral("Contact Support\u2026"),
        [&actions] { actions.contactSupport(Kind::question); });
    menu.addSeparator();
    AppState& state = actions.state();
    add(menu, QStringLiteral("Check for Updates\u2026"), [&state] { state.updates().checkNow(); });
    WindowManager& windows = actions.windows();
    add(menu, QStringLiteral("About Ombrivel"), [&windows] { windows.showAbout(); });
}

} // namespace

// The bar is made without a parent and belongs to the caller; deleting it deletes its menus and
// their items.
std::unique_ptr<QMenuBar> makeMainMenu(MenuActions& actions, SetsMenu& sets)
{
    auto bar = std::make_unique<QMenuBar>();
    addFileMenu(*bar, actions);
    addEditMenu(*bar, actions);
    addGoMenu(*bar, actions);
    addSpacesMenu(*bar, actions, sets);
    addWindowMenu(*bar, actions);
    addHelpMenu(*bar, actions);
    return bar;
}

} // namespace ovl
