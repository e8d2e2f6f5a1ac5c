#pragma once

#include "model/KeyCombo.h"
#include "model/Space.h"
#include "model/SpaceSet.h"

#include <QString>

#include <optional>
#include <vector>

namespace ovl {

class AppState;

// What the Shortcuts page shows and checks, from the state alone: the page keeps
// nothing of its own and redraws from this on every change.
namespace shortcuts_page {

inline const QString kSwitcherTitle = QStringLiteral("The Space switcher");
// How the switcher is used, with the keys of its shortcut as its keycaps name them
// ("Hold Ctrl+Alt and tap 0 …").
QString switcherText(const std::optional<KeyCombo>& switcherShortcut);
inline const QString kTryIt = QStringLiteral("Try It");
inline const QString kSwitcherShortcutTitle = QStringLiteral("Switcher shortcut");
inline const QString kSwitcherShortcutDetail = QStringLiteral("Works from any app.");
inline const QString kEverySpaceTitle = QStringLiteral("Shortcuts for every Space");
// The keys "Number Them in Order" gives, as their keycaps name them.
QString everySpaceDetail();
inline const QString kYourSpaces = QStringLiteral("Your Spaces");
inline const QString kNumberInOrder = QStringLiteral("Number Them in Order");
inline const QString kNoSpaces = QStringLiteral("Your Spaces show up here once you make one.");
inline const QString kYourSets = QStringLiteral("Your Sets");
inline const QString kSetDetail = QStringLiteral("Focuses on the Set: opens its Spaces and quiets the rest.");
inline const QString kWarning =
    QStringLiteral("Some shortcuts are taken by another app; pick different keys for them.");
inline const QString kOpensSwitcher = QStringLiteral("That opens the switcher.");

struct SpaceRow {
    Space space;
    QString title; // the display name
    bool canMoveUp = false;
    bool canMoveDown = false;
    QString moveUpLabel;   // "Move <name> up"
    QString moveDownLabel; // "Move <name> down"
};

struct SetRow {
    SpaceSet set;
    QString title; // emoji, a blank, the name
};

struct Model {
    std::optional<KeyCombo> switcherShortcut;
    bool spaceShortcutsEnabled = true;
    bool showsNumberInOrder = false;
    bool showsNoSpaces = false;
    std::vector<SpaceRow> spaces; // manual order
    bool showsSets = false;
    std::vector<SetRow> sets; // Set order
    bool showsWarning = false;
};

// The page's rows and parts for the given state; `hotKeysFailed` is whether any
// registration of the last pass failed.
Model makeModel(const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets,
                const std::optional<KeyCombo>& switcherShortcut, bool spaceShortcutsEnabled,
                bool hotKeysFailed);
Model makeModel(const AppState& state);

QString setTitle(const SpaceSet& set);

// The checks of the three kinds of recorder: the first refusal that applies, or none.
// Registry order is the order of `spaces` and `sets` as stored.
std::optional<QString> switcherConflict(const KeyCombo& combo, const std::vector<Space>& spaces);
std::optional<QString> spaceConflict(const KeyCombo& combo, const Uuid& ownSpace,
                                     const std::vector<Space>& spaces,
                                     const std::optional<KeyCombo>& switcherShortcut);
std::optional<QString> setConflict(const KeyCombo& combo, const Uuid& ownSet,
                                   const std::vector<Space>& spaces, const std::vector<SpaceSet>& sets,
                                   const std::optional<KeyCombo>& switcherShortcut,
                                   bool spaceShortcutsEnabled);

void setSetHotKey(AppState& state, const Uuid& setID, const std::optional<KeyCombo>& combo);

} // namespace shortcuts_page
} // namespace ovl
