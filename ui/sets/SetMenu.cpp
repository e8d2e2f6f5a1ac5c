/*
 * Builds a Set's menu and carries out its deletion. setMenuEntries describes the menu as plain
 * data, and addEntries turns that into Qt actions, going into submenus by recursion. A chosen
 * action passes its work to runSoon, which starts it from the event loop. Most work goes to
 * SetCommands by the Set's id; deletion goes through confirmDeleteSet, which asks first.
 */
#include "ui/sets/SetMenu.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "ui/foundation/MuteDuration.h"
#include "ui/navigation/MainUIState.h"
#include "ui/sets/SetTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace ovl {

namespace {

SetMenuEntry item(const QString& title, std::function<void()> run)
{
    return {SetMenuEntry::Kind::item, title, false, std::move(run), {}};
}

SetMenuEntry divider()
{
    return {SetMenuEntry::Kind::divider, {}, false, {}, {}};
}

void addEntries(QMenu& menu, const std::vector<SetMenuEntry>& entries)
{
    for (const SetMenuEntry& entry : entries) {
        switch (entry.kind) {
        case SetMenuEntry::Kind::divider:
            menu.addSeparator();
            break;
        case SetMenuEntry::Kind::submenu:
            // The submenu is filled by the same function, so entries can nest to any depth.
            addEntries(*menu.addMenu(entry.title), entry.children);
            break;
        case SetMenuEntry::Kind::item: {
            // A "&" in a Set's name is shown, not taken as the item's access key.
            QString title = entry.title;
            QAction* action = menu.addAction(title.replace(QLatin1Char('&'), QStringLiteral("&&")));
            // The function is copied into the connection, because the entries are usually gone by
            // the time the item is chosen.
            QObject::connect(action, &QAction::triggered, action, [run = entry.run] { runSoon(run); });
            break;
        }
        }
    }
}

} // namespace

void runSoon(std::function<void()> work)
{
    // With the application as context, the work runs on its thread and is dropped if the
    // application object goes first.
    QTimer::singleShot(0, qApp, std::move(work));
}

std::vector<SetMenuEntry> setMenuEntries(const SpaceSet& set, const SetActions& actions)
{
    AppState& state = actions.state;
    // The actions below keep the id by value and the state by reference: the menu may outlive set
    // and actions, but not the AppState.
    const Uuid id = set.id;
    std::vector<SetMenuEntry> entries;
    // The focus is read while the menu is built, so a menu kept open does not switch between the
    // two items. A focus on another Set still offers "Focus on".
    const auto& focus = state.setFocus();
    if (focus && focus->setID == id)
        entries.push_back(
            item(QStringLiteral("Stop Focusing"), [&state] { state.setCommands().endFocus(); }));
    else
        entries.push_back(item(QString::fromStdString("Focus on " + set.name), [&state, id] {
            state.setCommands().focusSet(id, SetFocus::Source::Manual); // runs on by itself
        }));
    entries.push_back(divider());
    entries.push_back(item(QStringLiteral("Open All"), [&state, id] { state.setCommands().openSet(id); }));
    entries.push_back(item(QStringLiteral("Quit All"), [&state, id] { state.setCommands().quitSet(id); }));

    SetMenuEntry notifications{SetMenuEntry::Kind::submenu, QStringLiteral("Notifications"), false, {}, {}};
    for (const MuteDuration duration : kAllMuteDurations)
        notifications.children.push_back(item(QStringLiteral("Mute All ") + title(duration), [&state, id,
                                                                                              duration] {
            state.setCommands().muteSet(id, endDate(duration)); // the end counts from the moment it is chosen
        }));
    notifications.children.push_back(divider());
    // An empty end date is how muteSet is told to lift the mute.
    notifications.children.push_back(
        item(QStringLiteral("Unmute All"), [&state, id] { state.setCommands().muteSet(id, std::nullopt); }));
    entries.push_back(std::move(notifications));

    entries.push_back(divider());
    // Copied out so that the item does not depend on actions still being there when chosen.
    const SetActions::EditSet editSet = actions.editSet;
    entries.push_back(
        item(QStringLiteral("Edit Set\u2026"), [editSet, id] { editSet(id, {}, std::nullopt); }));
    entries.push_back(item(QStringLiteral("Copy Link"), [&state, id] {
        // Looked up again on choosing, so a renamed Set gives its current link and a deleted one
        // leaves the clipboard as it was.
        if (const auto current = state.setWithID(id)) {
            QClipboard* clipboard = QApplication::clipboard();
            clipboard->clear();
            clipboard->setText(QString::fromStdString(setTexts::link(state, *current)));
        }
    }));
    entries.push_back(divider());
    // This item keeps copies of the whole Set and the actions, since the question needs the name
    // and the deletion needs the navigation too.
    SetMenuEntry remove =
        item(QStringLiteral("Delete Set\u2026"), [set, actions] { confirmDeleteSet(set, actions); });
    remove.destructive = true;
    entries.push_back(std::move(remove));
    return entries;
}

void populateSetMenu(QMenu& menu, const SpaceSet& set, const SetActions& actions)
{
    addEntries(menu, setMenuEntries(set, actions));
}

QString deleteSetQuestion(const SpaceSet& set)
{
    return QString::fromStdString("Delete the Set \u201C" + set.name + "\u201D?");
}

QString deleteSetExplanation()
{
    return QStringLiteral("Only the Set goes. Its Spaces, their logins and data stay exactly as they are.");
}

void confirmDeleteSet(const SpaceSet& set, const SetActions& actions)
{
    // askToDelete replaces the modal alert when it is set; an empty function means the alert.
    const bool confirmed = actions.askToDelete ? actions.askToDelete(set) : askToDeleteSetModally(set);
    if (!confirmed)
        return;
    // The sidebar moves before the deletion, so it never points at a Set that is already gone. Any
    // other selection stays.
    if (actions.ui.sidebar() == SidebarItem::set(set.id))
        actions.ui.setSidebar(SidebarItem::page(AppPage::sets));
    actions.state.setCommands().deleteSet(set.id);
}

bool askToDeleteSetModally(const SpaceSet& set)
{
    QMessageBox box(QMessageBox::Warning, QString(), deleteSetQuestion(set));
    // A name containing markup is shown as typed instead of being formatted.
    box.setTextFormat(Qt::PlainText);
    box.setInformativeText(deleteSetExplanation());
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* remove = box.addButton(QStringLiteral("Delete Set"), QMessageBox::DestructiveRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // Return therefore confirms the deletion.
    box.setDefaultButton(remove);
    box.exec();
    // Cancelling or closing the box leaves another button, or none, as the clicked one, which
    // counts as no.
    return box.clickedButton() == remove;
}

} // namespace ovl
