#include "shell/SetsMenu.h"

#include "shell/ClosureMenuItem.h"
#include "shell/MenuActions.h"

#include <QMenu>


namespace ovl {

SetsMenu::SetsMenu(MenuActions& actions, QObject* parent) : QObject(parent), m_actions(actions) {}

SetsMenu& SetsMenu::shared()
{
    static auto* menu = new SetsMenu(MenuActions::shared());
    return *menu;
}

void SetsMenu::attach(QMenu& menu)
{
    menu.setToolTipsVisible(true);
    connect(&menu, &QMenu::aboutToShow, this, [this, &menu] { rebuild(menu); });
}

QString SetsMenu::itemTitle(const SpaceSet& set)
{
    return QString::fromStdString(set.emoji + " " + set.name);
}

std::optional<QString> SetsMenu::toolTip(const SpaceSet& set)
{
    if (!set.hotKey)
        return std::nullopt;
    return QString::fromStdString("Focus on " + set.name + " (" + KeyCombo::modifierSymbols(set.hotKey->carbonModifiers) +
                                  set.hotKey->keyLabel + ")");
}

void SetsMenu::rebuild(QMenu& menu)
{
    // The old items go with the menu's next turn of the event loop, not while a
    // signal of theirs may still be on the stack.
    for (QAction* action : menu.actions()) {
        menu.removeAction(action);
        action->deleteLater();
    }
    MenuActions& actions = m_actions;
    menu.addAction(new ClosureMenuItem(QStringLiteral("New Set\u2026"), {}, [&actions] { actions.openNewSetEditor(); },
                                       &menu));
    menu.addAction(new ClosureMenuItem(QStringLiteral("Manage Sets\u2026"), {},
                                       [&actions] { actions.showPage(AppPage::sets); }, &menu));
}

} // namespace ovl
