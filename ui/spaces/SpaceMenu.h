#pragma once

#include "model/lock/Date.h"
#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/foundation/MenuEntry.h"

#include <set>
#include <vector>

namespace ovl {

struct SpaceActions;

// The one action menu of a Space, as the shared state stands at `now`: show or open,
// lock, quit and force quit, Terminal, mutes, sign-in links, Sets, the data actions,
// rebuild and delete. The running state is taken once, here; every item acts on the
// Space's id or on the record as given.
std::vector<MenuEntry> spaceMenuEntries(const Space& space, const SpaceActions& actions,
                                        Date now = currentDate());

// The menu of several Spaces at once (or of one id that names no Space): open, quit
// and delete them all, in the order given.
std::vector<MenuEntry> spacesMenuEntries(const std::vector<Uuid>& ids, const SpaceActions& actions);

// The menu for what a right-click in a list hands over: one Space's own menu, the
// menu of several, or nothing for no ids.
std::vector<MenuEntry> contextMenuEntries(const std::vector<Uuid>& ids, const SpaceActions& actions,
                                          Date now = currentDate());

// The Spaces a right-click or double-click on a row of a list acts on: the selection
// when the row belongs to it, else the row alone; nothing off the rows. In the
// selection's own order.
std::vector<Uuid> clickedIDs(const std::optional<Uuid>& row, const std::set<Uuid>& selection);

// The tooltip of a Space's lock mark: what unlocks it.
QString lockHelpText(SpaceLock::Method method);

} // namespace ovl
