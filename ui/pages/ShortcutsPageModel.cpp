/*
 * Decides what the shortcuts page shows and which combos its recorders refuse, without touching a
 * widget. One makeModel gathers the state, the preferences and the failed registrations, and hands
 * them as plain values to the other, which needs no AppState and fills in the rows and flags. The
 * conflict checks return the message of the first refusal that applies, or nothing when the combo
 * is free. setSetHotKey is the one function here that changes the state.
 */
#include "ui/pages/ShortcutsPageModel.h"

#include "model/preferences/Preferences.h"
#include "services/HotKeyCenter.h"
#include "state/AppState.h"
#include "state/SetCommands.h"
#include "state/SpaceOrdering.h"
#include "ui/foundation/KeyNames.h"

#include <algorithm>

namespace ovl::shortcuts_page {

namespace {

QString usesIt(const std::string& name)
{
    return QString::fromStdString(name) + QStringLiteral(" uses it.");
}

// Returns the refusal for the first Space, in stored order, that holds the combo. Without `except`
// no Space is skipped, because an id never equals an empty optional.
std::optional<QString> spaceHolding(const KeyCombo& combo, const std::vector<Space>& spaces,
                                    const std::optional<Uuid>& except = std::nullopt)
{
    for (const Space& space : spaces)
        if (space.hotKey == combo && space.id != except)
            return usesIt(space.displayName());
    return std::nullopt;
}

} // namespace

QString switcherText(const std::optional<KeyCombo>& switcherShortcut)
{
    // Both values go in with one call to arg, so a key label that happened to contain a percent
    // sign and a digit would not be taken for a placeholder.
    const QString hold = switcherShortcut
                             ? QStringLiteral("Hold %1 and tap %2")
                                   .arg(keys::modifiers(switcherShortcut->carbonModifiers),
                                        QString::fromStdString(KeyCombo::keyName(switcherShortcut->keyLabel)))
                             : QStringLiteral("Hold the shortcut\u2019s modifier keys and tap its key");
    // The arg call binds to this literal alone, before the strings are joined, so its %1 and %2
    // are filled without looking into `hold`.
    return hold +
           QStringLiteral(" to step through your Spaces, then let go to jump. Or type to filter, %1 to "
                          "open, %2 to quit.")
               .arg(keys::text(0, "\u21A9"), keys::text(keys::kAlt, "\u21A9"));
}

QString everySpaceDetail()
{
    // Positions count from 0, so 0 and 1 give the combos of the first two Spaces. Where there is
    // no combo for a position, an empty one stands in instead of an access to an empty optional.
    const auto numbered = [](std::size_t position) {
        return QString::fromStdString(AppState::numberedHotKey(position).value_or(KeyCombo{}).text());
    };
    return QStringLiteral("%1, %2 and so on, in the order below. Opens the Space, or brings it forward.")
        .arg(numbered(0), numbered(1));
}

QString setTitle(const SpaceSet& set)
{
    return QString::fromStdString(set.emoji + " " + set.name);
}

Model makeModel(const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets,
                const std::optional<KeyCombo>& switcherShortcut, bool spaceShortcutsEnabled,
                bool hotKeysFailed)
{
    Model model;
    model.switcherShortcut = switcherShortcut;
    model.spaceShortcutsEnabled = spaceShortcutsEnabled;
    model.showsNumberInOrder = !spaces.empty();
    model.showsNoSpaces = spaces.empty();
    // The page uses the manual order whatever sort is preferred elsewhere, because its move
    // buttons work on positions in that order.
    const std::vector<Space> ordered = sortSpaces(spaces, SpaceSort::Manual);
    for (std::size_t position = 0; position < ordered.size(); ++position) {
        const Space& space = ordered[position];
        const QString name = QString::fromStdString(space.displayName());
        // Of three Spaces the first can only move down, the middle one both ways and the last only
        // up. A single Space can do neither.
        model.spaces.push_back({space, name, position > 0, position + 1 < ordered.size(),
                                QStringLiteral("Move %1 up").arg(name),
                                QStringLiteral("Move %1 down").arg(name)});
    }
    model.showsSets = !sets.empty();
    for (const SpaceSet& set : sortSets(sets))
        model.sets.push_back({set, setTitle(set)});
    model.showsWarning = hotKeysFailed;
    return model;
}

Model makeModel(const AppState& state)
{
    // The warning speaks of keys another app holds; a session where no key can be heard
    // says so in the reach hint instead.
    const auto& failures = HotKeyCenter::shared().failures();
    // Other kinds of failure are left out, and with no failures at all any_of gives false, so no
    // warning shows.
    const bool taken = std::any_of(failures.begin(), failures.end(), [](const auto& failure) {
        return failure.second.kind() == HotKeyCenter::RegistrationError::Kind::InUse;
    });
    return makeModel(state.spaces(), state.sets(), state.prefs().switcherShortcut(),
                     state.prefs().spaceShortcutsEnabled(), taken);
}

std::optional<QString> switcherConflict(const KeyCombo& combo, const std::vector<Space>& spaces)
{
    return spaceHolding(combo, spaces);
}

std::optional<QString> spaceConflict(const KeyCombo& combo, const Uuid& ownSpace,
                                     const std::vector<Space>& spaces,
                                     const std::optional<KeyCombo>& switcherShortcut)
{
    // Checked first, so the switcher is named even if a Space holds the same combo. With no
    // switcher shortcut the optional is empty and equals no combo.
    if (switcherShortcut == combo)
        return kOpensSwitcher;
    return spaceHolding(combo, spaces, ownSpace);
}

std::optional<QString> setConflict(const KeyCombo& combo, const Uuid& ownSet,
                                   const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets,
                                   const std::optional<KeyCombo>& switcherShortcut,
                                   bool spaceShortcutsEnabled)
{
    if (switcherShortcut == combo)
        return kOpensSwitcher;
    // Spaces count only while their shortcuts are switched on. No id is left out here, since the
    // owner is a Set and not a Space.
    if (spaceShortcutsEnabled)
        if (auto message = spaceHolding(combo, spaces))
            return message;
    for (const SpaceSet& set : sets)
        if (set.hotKey == combo && set.id != ownSet)
            return setTitle(set) + QStringLiteral(" uses it.");
    return std::nullopt;
}

void setSetHotKey(AppState& state, const Uuid& setID, const std::optional<KeyCombo>& combo)
{
    // Works on a copy fetched now and hands it back whole, so the Set's other fields keep their
    // current values. An id that no longer exists changes nothing; an empty combo removes the
    // shortcut.
    std::optional<SpaceSet> set = state.setWithID(setID);
    if (!set)
        return;
    set->hotKey = combo;
    state.setCommands().updateSet(*set);
}

} // namespace ovl::shortcuts_page
