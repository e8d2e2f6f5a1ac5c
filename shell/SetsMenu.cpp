#include "shell/SetsMenu.h"

#include "shell/ClosureMenuItem.h"
#include "shell/MenuActions.h"
#include "state/AppState.h"
#include "state/SetCommands.h"
#include "state/SpaceOrdering.h"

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
    return QString::fromStdString("Focus on " + set.name + " (" + set.hotKey->text() + ")");
}

void SetsMenu::rebuild(QMenu& menu)
{
    // The old items go with the menu's next turn of the event loop, not while a
    // signal of theirs may still be on the stack.
    for (QAction* action : menu.actions()) {
        menu.removeAction(action);
        action->deleteLater();
    }
    AppState& state = m_actions.state();
    const std::vector<SpaceSet> sets = sortSets(state.sets());
    const std::optional<SetFocus>& focus = state.setFocus();

    for (const SpaceSet& set : sets) {
        const Uuid id = set.id;
        // A "&" in a Set's name is shown, not taken as the item's access key.
        const QString title = itemTitle(set).replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* item = new ClosureMenuItem(
            title, {},
            [&state, id] {
                // Runs on by itself; focusing again on the focused Set opens its members.
                state.setCommands().focusSet(id, SetFocus::Source::Manual);
            },
            &menu);
        if (focus && focus->setID == id) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        if (const auto tip = toolTip(set))
            item->setToolTip(*tip);
        menu.addAction(item);
    }
    if (focus) {
        menu.addSeparator();
        menu.addAction(new ClosureMenuItem(
            QStringLiteral("Stop Focusing"), {}, [&state] { state.setCommands().endFocus(); }, &menu));
    }
    if (!sets.empty())
        menu.addSeparator();
    MenuActions& actions = m_actions;
    menu.addAction(new ClosureMenuItem(
        QStringLiteral("New Set\u2026"), {}, [&actions] { actions.openNewSetEditor(); }, &menu));
    menu.addAction(new ClosureMenuItem(
        QStringLiteral("Manage Sets\u2026"), {}, [&actions] { actions.showPage(AppPage::sets); }, &menu));
}

} // namespace ovl
