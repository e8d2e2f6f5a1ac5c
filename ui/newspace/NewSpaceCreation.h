#pragma once

#include "builder/AppInfo.h"
#include "model/KeyCombo.h"
#include "model/Space.h"
#include "ui/newspace/NewSpaceState.h"

#include <optional>
#include <vector>

namespace ovl {

class AppState;

// What "Create Space" makes of the sheet's form, and the first build it starts. The
// work here outlives the sheet: it holds the application state and plain values,
// never a view.
namespace NewSpaceCreation {

// The lock "Lock it" gives a new Space: on, opened with the system's own
// authentication, again after 5 minutes, on sleep, alerts hidden while locked.
SpaceLock defaultLock();

// The record of a new Space of `app` from the form: the name trimmed of blanks and
// line breaks ("Space" when nothing is left), placed after every other Space, with
// its data folder and command-line names free among `spaces`. No lock yet.
Space makeSpace(const NewSpaceForm& form, const AppInfo& app, const std::vector<Space>& spaces,
                const Uuid& id, Date createdAt, std::optional<KeyCombo> hotKey);

// Adds the new Space to the state and saves it, then gives it the default lock when
// the form asks for one. Returns its id. Nothing is built yet.
Uuid create(AppState& state, const NewSpaceForm& form, const AppInfo& app);

// Builds the Space and, when it succeeded and `openWhenReady`, opens it. Returns at
// once; a failed build stays in the state's build states, a failed opening ends in
// its alert.
void startBuild(AppState& state, const Uuid& id, bool openWhenReady);

} // namespace NewSpaceCreation
} // namespace ovl
