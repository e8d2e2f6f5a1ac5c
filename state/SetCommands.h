#pragma once

#include "model/lock/Date.h"
#include "model/lock/Uuid.h"
#include "model/SpaceSet.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <optional>

namespace ovl {

class AppState;

// The commands on Sets and on the focus on one. The state owns them and holds the
// Sets; each command changes them through it, saves and announces the change. An
// operation given the id of a Set that is gone does nothing, and a member id without
// a Space is skipped.
class SetCommands {
public:
    explicit SetCommands(AppState& state);

    // Opens the members one after another; ends after the last one's opening, which
    // reports its own failure.
    QCoro::Task<> openSet(Uuid setID);
    // Asks every running member to quit, without waiting or forcing.
    void quitSet(const Uuid& setID);
    // Focusing on the focused Set only opens it again. Otherwise ends the focus in
    // place, mutes until further notice or quits the Spaces outside the Set as the Set
    // says, records the focus, then opens the Set. Every change of state is made before
    // the first opening starts.
    QCoro::Task<> focusSet(Uuid setID, SetFocus::Source source);
    // Ends the focus and unmutes the Spaces it muted that are still muted by it.
    void endFocus();
    // What a system focus mode asks: focus on a Set, or with none end a focus that a
    // focus mode started (one the user started outlives it).
    QCoro::Task<> applyFocusFilter(std::optional<Uuid> setID);
    // Mutes every member until `until`, or unmutes them with none; the focus stays.
    void muteSet(const Uuid& setID, std::optional<Date> until);
    // Stores the Set over the one with its id, its name trimmed ("Set" when nothing is
    // left), and saves; a Set not in the list is not added.
    void updateSet(const SpaceSet& changed);
    // Stores a new Set after the others in display order, its name trimmed as
    // updateSet does, and saves; a Set whose id is taken is not added.
    void addSet(SpaceSet set);
    // Takes the Space out of the Set, or adds it at the end.
    void toggleSpaceInSet(const Uuid& spaceID, const Uuid& setID);
    // Moves the Set to `destination` in display order (clamped; counted without the
    // Set) and numbers every Set's sortIndex 0 to n-1 in the new order.
    void moveSet(const Uuid& setID, std::int64_t destination);
    // Ends the focus first when it is on this Set; the members stay as they are.
    void deleteSet(const Uuid& setID);

private:
    AppState& m_state;
};

} // namespace ovl
