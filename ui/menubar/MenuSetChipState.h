#pragma once

#include "model/SpaceSet.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

class AppState;

// What one chip of the menu-bar panel's Set strip shows and does.
struct MenuSetChipState {
    SpaceSet set;
    bool focused = false;
    std::string helpText;
    std::string accessibleName;

    static MenuSetChipState make(const SpaceSet& set, const std::optional<SetFocus>& focus);
    // One chip per Set, in the order Sets take in menus and lists.
    static std::vector<MenuSetChipState> chips(const std::vector<SpaceSet>& sets,
                                               const std::optional<SetFocus>& focus);

    // Clicking the focused Set's chip ends the focus and leaves the popover open;
    // clicking another closes the popover, then focuses on that Set.
    static void activate(AppState& state, Uuid setID, bool focused, const std::function<void()>& close);
};

} // namespace ovl
