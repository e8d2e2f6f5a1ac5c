/*
 * Works out what the chips of the Set strip show from the Sets and the current focus, and carries
 * out a click on one. The wording follows the focused flag, and activate() is handed such a flag
 * too, so a click can do what the chip announced.
 */
#include "ui/menubar/MenuSetChipState.h"

#include "state/AppState.h"
#include "state/SetCommands.h"
#include "state/SpaceOrdering.h"

namespace ovl {

MenuSetChipState MenuSetChipState::make(const SpaceSet& set, const std::optional<SetFocus>& focus)
{
    MenuSetChipState chip;
    chip.set = set;
    // Without a focus no chip is focused.
    chip.focused = focus && focus->setID == set.id;
    if (chip.focused) {
        chip.helpText = "Stop focusing on " + set.name;
        chip.accessibleName = chip.helpText;
    } else {
        chip.helpText = "Focus on " + set.name + ": open its Spaces and quiet the rest";
        chip.accessibleName = "Focus on " + set.name;
    }
    return chip;
}

std::vector<MenuSetChipState> MenuSetChipState::chips(const std::vector<SpaceSet>& sets,
                                                      const std::optional<SetFocus>& focus)
{
    std::vector<MenuSetChipState> result;
    result.reserve(sets.size());
    for (const SpaceSet& set : sortSets(sets))
        result.push_back(make(set, focus));
    return result;
}

void MenuSetChipState::activate(AppState& state, Uuid setID, bool focused, const std::function<void()>& close)
{
    if (focused) {
        state.setCommands().endFocus();
        return;
    }
    // `close` may be empty. The id is a copy, so it outlasts a chip that closing destroys.
    if (close)
        close();
    state.setCommands().focusSet(setID, SetFocus::Source::Manual); // runs on by itself
}

} // namespace ovl
