/*
 * Turns a filled-in form into a stored Space and starts its build. create makes the record with
 * makeSpace, adds it to the state and locks it if asked; startBuild then works from the id alone,
 * so the Space must have been added before. makeSpace takes the id, the time, the hot key and the
 * other Spaces as arguments instead of reading them from the state.
 */
#include "ui/newspace/NewSpaceCreation.h"

#include "data/BackupManager.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "state/SpaceOrdering.h"

#include <QString>

namespace ovl::NewSpaceCreation {

SpaceLock defaultLock()
{
    SpaceLock lock;
    lock.enabled = true;
    lock.method = SpaceLock::Method::System;
    lock.passcode.reset();
    lock.passcodeAllowsTouchID = false;
    lock.question.reset();
    lock.pinLength.reset();
    lock.touchIDEpoch.reset();
    lock.afterMinutes = 5;
    lock.onSleep = true;
    lock.hideAlerts = true;
    return lock;
}

Space makeSpace(const NewSpaceForm& form, const AppInfo& app, const std::vector<Space>& spaces,
                const Uuid& id, Date createdAt, std::optional<KeyCombo> hotKey)
{
    const QString trimmed = QString::fromStdString(form.name).trimmed();
    Space space;
    space.id = id;
    space.name = trimmed.isEmpty() ? std::string("Space") : trimmed.toStdString();
    space.colorHex = form.colorHex;
    space.badge = form.badge;
    space.showsRing = form.showsRing;
    space.source = SourceApp{app.bundleID, app.name, app.url.string(), app.displayVersion()};
    space.engine = app.engine;
    space.options = form.options;
    space.launchAtLogin = form.launchAtLogin;
    space.createdAt = createdAt;
    space.sortIndex = nextSortIndex(spaces);
    // Gets the record itself, so it is called once the fields above are filled.
    space.folderName = BackupManager::makeFolderName(space, spaces);
    space.cliSlug = BackupManager::makeCLISlug(space.name, spaces);
    space.hotKey = std::move(hotKey);
    return space;
}

Uuid create(AppState& state, const NewSpaceForm& form, const AppInfo& app)
{
    const Space space =
        makeSpace(form, app, state.spaces(), state.freshSpaceID(), currentDate(), state.nextFreeHotKey());
    state.addSpace(space);
    // Saved first without a lock, then locked the one way every lock is stored.
    if (form.lockWithTouchID)
        state.setLock(space.id, defaultLock());
    return space.id;
}

// The lambda captures nothing and takes its values as parameters, because parameters are copied
// into the coroutine's frame while captures would die with the temporary closure. The state is
// passed as a pointer and has to outlive the build.
void startBuild(AppState& state, const Uuid& id, bool openWhenReady)
{
    // The task holds no view: it goes on, and opens the copy, after the sheet has closed.
    [](AppState* target, Uuid spaceID, bool open) -> QCoro::Task<> {
        try {
            co_await target->buildCommands().buildSpace(spaceID);
        } catch (const std::exception&) {
            // The build driver keeps the failure, with its log, for the views.
            co_return;
        }
        if (open)
            co_await target->openSpace(spaceID);
    }(&state, id, openWhenReady);
}

} // namespace ovl::NewSpaceCreation
