#pragma once

#include "model/Space.h"
#include "ui/actions/ActionContext.h"
#include "ui/foundation/Dialogs.h"

#include <QCoro/QCoroTask>

namespace ovl {

// The actions that move a Space's data: each asks what it must first (a file or a
// folder, the Space's lock), then hands the work to the application state, which
// reports its own failures. They take the Space as the caller shows it and return
// before the work ends; the returned tasks may be awaited (tests) or dropped.

FilePanel restorePanel();
FilePanel backUpPanel(const Space& space);
FilePanel copyDataPanel(const Space& space);

// Asks for one backup file, shows the main window and restores it as a new Space.
QCoro::Task<> restoreBackupAction(ActionContext context);
// Duplicates the Space with its logins, after its lock when that is on.
void duplicateAction(const ActionContext& context, const Space& space);
// Asks for a folder (after the Space's lock, when on) and copies the Space's data
// into a new folder there.
void copyDataAction(const ActionContext& context, const Space& space);
QCoro::Task<> showCopyDataPanel(ActionContext context, Space space);
// Asks where to save the Space's backup (after its lock, when on) and writes it.
void backUpAction(const ActionContext& context, const Space& space);
QCoro::Task<> showBackUpPanel(ActionContext context, Space space);
// Shows the Space's data folder in the file manager (after its lock, when on),
// making it first when it does not exist yet.
void showDataFolderAction(const ActionContext& context, const Space& space);
void revealDataFolder(const Space& space);
// Shows the Space's built copy in the file manager; nothing when there is none.
void showCopyInFinderAction(const Space& space);

} // namespace ovl
