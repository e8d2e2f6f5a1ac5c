/*
 * Turns the shortcuts kept in the preferences, the Spaces and the sets into entries for the shared
 * HotKeyCenter, each pairing a key combination with the action it runs. The actions outlive the
 * call that builds them, so they hold a guarded pointer to the state and the id of their target
 * rather than the target itself. The digit keys offered to Spaces come from one table, read either
 * by position or by what is still free. The login item is switched on here too, once a Space asks
 * to start at login.
 */
#include "state/AppState.h"

#include "model/preferences/Preferences.h"
#include "services/AppIdentity.h"
#include "services/HotKeyCenter.h"
#include "state/SetCommands.h"
#include "state/SpaceOrdering.h"

#include <QPointer>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

namespace ovl {

namespace {

// Option-Command with a digit: the keys new Spaces are offered. The key codes are
// those of the digit row of the ANSI layout, which do not follow the digits.
constexpr std::uint32_t kDefaultModifiers = KeyCombo::kCmdKey | KeyCombo::kOptionKey;
// The order counts: numberedHotKey indexes this table by position, and nextFreeHotKey offers the
// first free row.
constexpr std::array<std::pair<const char*, std::uint32_t>, 9> kDigitKeys = {
    {{"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"5", 23}, {"6", 22}, {"7", 26}, {"8", 28}, {"9", 25}}};

} // namespace

std::vector<HotKeyEntry> AppState::hotKeyEntries()
{
    std::vector<HotKeyEntry> entries;
    QPointer<AppState> self(this);
    if (const auto& switcher = m_prefs->switcherShortcut())
        entries.push_back({"switcher", *switcher,
                           [self] {
                               if (self)
                                   self->toggleSwitcher();
                           },
                           "Show the Space switcher"});
    // This preference covers the Spaces alone; the switcher and the sets keep their shortcuts when
    // it is off.
    if (m_prefs->spaceShortcutsEnabled()) {
        for (const Space& space : sortSpaces(m_spaces, SpaceSort::Manual)) {
            if (!space.hotKey)
                continue;
            // The id is copied because the sorted list is gone by the time the key is pressed.
            entries.push_back({space.id.toString(), *space.hotKey,
                               [self, id = space.id] {
                                   if (self)
                                       self->openSpace(id); // runs on by itself
                               },
                               "Open " + space.displayName()});
        }
    }
    for (const SpaceSet& set : sortSets(m_sets)) {
        if (!set.hotKey)
            continue;
        // The prefix keeps a set's entry apart from those of Spaces, which use the bare id.
        entries.push_back({"set-" + set.id.toString(), *set.hotKey,
                           [self, id = set.id] {
                               if (!self)
                                   return;
                               emit self->setHotKeyPressed(id);
                               self->setCommands().focusSet(id,
                                                            SetFocus::Source::Manual); // runs on by itself
                           },
                           "Focus on " + set.name});
    }
    return entries;
}

void AppState::toggleSwitcher()
{
    emit switcherToggleRequested();
}

void AppState::registerHotKeys()
{
    QPointer<AppState> self(this);
    // In place before the keys are registered, so a change of reach during registration is heard.
    HotKeyCenter::shared().setReachObserver([self] {
        if (self)
            emit self->hotKeyReachChanged();
    });
    HotKeyCenter::shared().registerHotKeys(hotKeyEntries());
}

std::optional<KeyCombo> AppState::effectiveHotKey(const Space& space) const
{
    // The key stays stored on the Space, so turning the preference on again brings it back.
    if (!m_prefs->spaceShortcutsEnabled())
        return std::nullopt;
    return space.hotKey;
}

std::optional<KeyCombo> AppState::nextFreeHotKey() const
{
    std::set<std::tuple<std::uint32_t, std::uint32_t, std::string>> taken;
    for (const Space& space : m_spaces)
        if (space.hotKey)
            taken.emplace(space.hotKey->keyCode, space.hotKey->carbonModifiers, space.hotKey->keyLabel);
    // With 1 and 2 taken by Spaces, this gives 3 with key code 20; with all nine taken, nothing.
    for (const auto& [label, keyCode] : kDigitKeys) {
        if (!taken.contains({keyCode, kDefaultModifiers, label}))
            return KeyCombo{keyCode, kDefaultModifiers, label};
    }
    return std::nullopt;
}

std::optional<KeyCombo> AppState::numberedHotKey(std::size_t position)
{
    // Positions count from zero: 0 gives "1", 4 gives "5" with key code 23, and 9 or more gives
    // nothing. Keys already in use are not considered.
    if (position >= kDigitKeys.size())
        return std::nullopt;
    const auto& [label, keyCode] = kDigitKeys[position];
    return KeyCombo{keyCode, kDefaultModifiers, label};
}

void AppState::syncLoginItem()
{
    const bool wanted =
        std::any_of(m_spaces.begin(), m_spaces.end(), [](const Space& space) { return space.launchAtLogin; });
    // The item is only ever switched on here, so it stays when no Space wants it any longer.
    if (!wanted)
        return;
    using Status = platform::Autostart::Status;
    // An item the user switched off in the desktop's settings stays off: it is theirs
    // to switch on again.
    const Status status = launchAtLoginStatus();
    if (status == Status::Enabled || status == Status::SwitchedOff)
        return;
    try {
        setLaunchAtLogin(true);
    } catch (const std::exception&) {
        // The next save tries again.
    }
}

} // namespace ovl
