/*
 * Builds the menus for one Space or several as lists of MenuEntry values, whose items pair a label
 * with a lambda that runs when the item is chosen. contextMenuEntries picks between
 * spaceMenuEntries, which adds the notification and Sets submenus, and spacesMenuEntries. Labels,
 * check marks and enabled states are fixed while the entries are built. The lambdas run later, so
 * they copy ids and records but hold AppState by reference: it must outlive the menu.
 */
#include "ui/spaces/SpaceMenu.h"

#include "builder/SettingsCarryOver.h"
#include "services/AppIdentity.h"
#include "services/LockMessage.h"
#include "services/RunningMonitor.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/SetCommands.h"
#include "ui/actions/DataActions.h"
#include "ui/actions/DeleteActions.h"
#include "ui/actions/SpaceSetupActions.h"
#include "ui/foundation/MuteDuration.h"
#include "ui/spaces/SpaceActions.h"

#include <algorithm>

namespace ovl {

namespace {

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

std::vector<MenuEntry> notificationEntries(const Space& space, AppState& state, Date now)
{
    std::vector<MenuEntry> entries;
    const Uuid id = space.id;
    // A mute that ends exactly at `now` counts as over. Without a current mute the list starts
    // with the durations, with neither Unmute nor its divider.
    if (space.mutedUntil && *space.mutedUntil > now) {
        entries.push_back(
            MenuEntry::item(QStringLiteral("Unmute"), [&state, id] { state.setMuted(id, {}); }));
        entries.push_back(MenuEntry::divider());
    }
    for (const MuteDuration duration : kAllMuteDurations) {
        // The end is reckoned when the item is chosen, not when the menu was made.
        entries.push_back(MenuEntry::item(QStringLiteral("Mute ") + title(duration), [&state, id, duration] {
            state.setMuted(id, endDate(duration, currentDate()));
        }));
    }
    entries.push_back(MenuEntry::divider());
    entries.push_back(
        MenuEntry::item(QStringLiteral("Notification Settings…"),
                        [bundleID = space.copyBundleID()] { openNotificationSettings(text(bundleID)); }));
    return entries;
}

std::vector<MenuEntry> setEntries(const Space& space, const SpaceActions& actions)
{
    AppState& state = actions.state();
    // A copy, so that sorting leaves the state's own order as it is; the stable sort keeps sets
    // that compare equal in that order.
    std::vector<SpaceSet> sets = state.sets();
    std::stable_sort(sets.begin(), sets.end(), AppState::setSortComparator);
    std::vector<MenuEntry> entries;
    const Uuid id = space.id;
    for (const SpaceSet& set : sets) {
        MenuEntry toggle = MenuEntry::item(text(set.emoji + " " + set.name), [&state, id, setID = set.id] {
            state.setCommands().toggleSpaceInSet(id, setID);
        });
        // Membership as it stands while the menu is built; a later change does not move the mark.
        toggle.checked = std::find(set.spaceIDs.begin(), set.spaceIDs.end(), id) != set.spaceIDs.end();
        entries.push_back(std::move(toggle));
    }
    // Skipped without sets, so that the submenu does not begin with a divider.
    if (!sets.empty())
        entries.push_back(MenuEntry::divider());
    entries.push_back(MenuEntry::item(QStringLiteral("New Set with This Space…"),
                                      [editSet = actions.editSet, id, name = space.name] {
                                          // editSet is optional: when it is not set, choosing the
                                          // item does nothing.
                                          if (editSet)
                                              editSet(std::nullopt, {id}, name);
                                      }));
    return entries;
}

} // namespace

// Items whose action needs the record capture a copy of `space`, because the caller's reference
// need not be valid any more when an item is chosen. The others carry only the id.
std::vector<MenuEntry> spaceMenuEntries(const Space& space, const SpaceActions& actions, Date now)
{
    AppState& state = actions.state();
    const ActionContext& context = actions.actions;
    const Uuid id = space.id;
    const QString label = text(space.displayName());
    const bool running = state.running().isRunning(id);

    std::vector<MenuEntry> entries;
    if (running) {
        entries.push_back(
            MenuEntry::item(QStringLiteral("Show ") + label, [&state, id] { state.openSpace(id); }));
        const bool lockOn = space.lock && space.lock->enabled;
        // Offered only for a running Space whose lock is switched on and which is not among the
        // locked ones already. The id is turned into text now, and the lambda keeps that string.
        if (lockOn && state.lockedSpaces().count(id) == 0) {
            entries.push_back(MenuEntry::item(QStringLiteral("Lock Now"),
                                              [object = text(id.toString())] { postLockNow(object); }));
        }
        entries.push_back(MenuEntry::item(QStringLiteral("Quit"), [&state, id] { state.askToQuit(id); }));
        entries.push_back(
            MenuEntry::item(QStringLiteral("Force Quit"), [&state, id] { state.forceQuit(id); }));
    } else {
        entries.push_back(
            MenuEntry::item(QStringLiteral("Open ") + label, [&state, id] { state.openSpace(id); }));
    }
    entries.push_back(MenuEntry::divider());
    entries.push_back(MenuEntry::item(QStringLiteral("Open Terminal as ") + text(space.name),
                                      [context, space] { openTerminalAction(context, space); }));
    entries.push_back(
        MenuEntry::submenu(QStringLiteral("Notifications"), notificationEntries(space, state, now)));
    entries.push_back(MenuEntry::item(QStringLiteral("Send Sign-in Links Here"),
                                      [context, space] { sendSignInLinksAction(context, space); }));
    entries.push_back(MenuEntry::submenu(QStringLiteral("Sets"), setEntries(space, actions)));
    entries.push_back(MenuEntry::divider());
    entries.push_back(
        MenuEntry::item(QStringLiteral("Duplicate"), [context, space] { duplicateAction(context, space); }));
    entries.push_back(
        MenuEntry::item(QStringLiteral("Back Up…"), [context, space] { backUpAction(context, space); }));
    entries.push_back(MenuEntry::item(QStringLiteral("Copy Data To…"),
                                      [context, space] { copyDataAction(context, space); }));
    // Absent rather than disabled when canBringOver says no; the source's label is asked for only
    // after it says yes.
    if (SettingsCarryOver::canBringOver(space)) {
        entries.push_back(MenuEntry::item(QStringLiteral("Bring Over Settings from ") +
                                              bringOverSourceLabel(space) + QStringLiteral("…"),
                                          [context, space] { bringOverSettingsAction(context, space); }));
    }
    entries.push_back(
        MenuEntry::item(QStringLiteral("Show Copy in Files"), [space] { showCopyInFinderAction(space); }));
    entries.push_back(MenuEntry::item(QStringLiteral("Show Data Folder"),
                                      [context, space] { showDataFolderAction(context, space); }));
    MenuEntry rebuild =
        MenuEntry::item(QStringLiteral("Rebuild Copy"), [&state, id] { state.buildCommands().rebuild(id); });
    // Stays in the menu but is disabled while the Space runs. The flag rests on the answer taken
    // at the top, so a Space that starts while the menu is open does not change it.
    rebuild.enabled = !running;
    entries.push_back(std::move(rebuild));
    entries.push_back(MenuEntry::divider());
    MenuEntry remove =
        MenuEntry::item(QStringLiteral("Delete Space…"), [context, id] { deleteAction(context, {id}); });
    remove.destructive = true;
    entries.push_back(std::move(remove));
    return entries;
}

// The running state is not looked at, so Open and Quit are both offered for any mix of Spaces.
// Each lambda owns a copy of `ids`, so the caller's vector may go. Three ids give "Open 3 Spaces",
// "Quit 3 Spaces" and "Delete 3 Spaces…".
std::vector<MenuEntry> spacesMenuEntries(const std::vector<Uuid>& ids, const SpaceActions& actions)
{
    AppState& state = actions.state();
    const QString count = QString::number(ids.size());
    std::vector<MenuEntry> entries;
    entries.push_back(MenuEntry::item(QStringLiteral("Open %1 Spaces").arg(count), [&state, ids] {
        // Each opening runs on by itself; none waits for another.
        for (const Uuid& id : ids)
            state.openSpace(id);
    }));
    entries.push_back(MenuEntry::item(QStringLiteral("Quit %1 Spaces").arg(count), [&state, ids] {
        for (const Uuid& id : ids)
            state.askToQuit(id);
    }));
    entries.push_back(MenuEntry::divider());
    MenuEntry remove = MenuEntry::item(QStringLiteral("Delete %1 Spaces…").arg(count),
                                       [context = actions.actions, ids] { deleteAction(context, ids); });
    remove.destructive = true;
    entries.push_back(std::move(remove));
    return entries;
}

std::vector<MenuEntry> contextMenuEntries(const std::vector<Uuid>& ids, const SpaceActions& actions, Date now)
{
    if (ids.empty())
        return {};
    // One id that names no Space falls through to the menu below, so the result is empty only when
    // there are no ids.
    if (ids.size() == 1) {
        if (const auto space = actions.state().spaceWithID(ids.front()))
            return spaceMenuEntries(*space, actions, now);
    }
    return spacesMenuEntries(ids, actions);
}

std::vector<Uuid> clickedIDs(const std::optional<Uuid>& row, const std::set<Uuid>& selection)
{
    if (!row)
        return {};
    // With A and B selected, a click on B yields both and a click on C yields C alone; the
    // selection itself is not changed. The ids come in Uuid order, which need not be the order of
    // the rows.
    if (selection.count(*row) != 0)
        return {selection.begin(), selection.end()};
    return {*row};
}

QString lockHelpText(SpaceLock::Method method)
{
    // There is no default case, so a compiler can warn when a new method is not handled here. The
    // empty text after the switch covers a value that matches no case.
    switch (method) {
    case SpaceLock::Method::System:
        return QStringLiteral("Locks with your login password");
    case SpaceLock::Method::TouchID:
        return QStringLiteral("Locks with your fingerprint");
    case SpaceLock::Method::Pin:
        return QStringLiteral("Locks with a PIN");
    case SpaceLock::Method::Passcode:
        return QStringLiteral("Locks with a password");
    case SpaceLock::Method::Pattern:
        return QStringLiteral("Locks with a pattern");
    case SpaceLock::Method::Question:
        return QStringLiteral("Locks with a security question");
    }
    return {};
}

} // namespace ovl
