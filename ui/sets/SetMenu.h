#pragma once

#include "model/SpaceSet.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace ovl {

class AppState;
class MainUIState;

// What the Set views reach beyond the state: the main window's navigation and the
// window manager's Set editor request.
struct SetActions {
    using EditSet = std::function<void(std::optional<Uuid> setID, std::vector<Uuid> spaceIDs,
                                       std::optional<std::string> name)>;
    // Asks whether to delete the Set; the modal alert by default.
    using AskToDelete = std::function<bool(const SpaceSet& set)>;

    AppState& state;
    MainUIState& ui;
    EditSet editSet;
    AskToDelete askToDelete;
};

// One line of a Set's menu: an item, a divider, or a submenu of further lines.
struct SetMenuEntry {
    enum class Kind { item, divider, submenu };
    Kind kind = Kind::item;
    QString title;
    bool destructive = false;
    std::function<void()> run;
    std::vector<SetMenuEntry> children;
};

// Runs `work` at the next turn of the event loop, once the menu or button that asked
// for it has returned: what it starts may redraw, or remove, the view it came from,
// and may ask the user in a window of its own.
void runSoon(std::function<void()> work);

// The menu of one Set, as it stands now: focus or stop, open and quit all, the mute
// choices, edit, copy link, delete. Each item acts on the Set's id when chosen.
std::vector<SetMenuEntry> setMenuEntries(const SpaceSet& set, const SetActions& actions);
// Adds the entries to a menu, a pull-down or a context menu; each chosen item runs
// once the menu has closed.
void populateSetMenu(QMenu& menu, const SpaceSet& set, const SetActions& actions);

// "Delete the Set “Work”?" and its explanation.
QString deleteSetQuestion(const SpaceSet& set);
QString deleteSetExplanation();
// Asks, then deletes the Set (which ends a focus on it); the sidebar leaves a Set that
// goes for the Sets page.
void confirmDeleteSet(const SpaceSet& set, const SetActions& actions);
// The application-modal alert with "Delete Set" (destructive) and "Cancel".
bool askToDeleteSetModally(const SpaceSet& set);

} // namespace ovl
