#pragma once

#include "model/Space.h"
#include "ui/actions/ActionContext.h"
#include "ui/actions/FilePanel.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <string>

namespace ovl {

// The actions that move a Space's data: each asks what it must first (a file, the
// Space's lock), then hands the work to the application state, which reports its own
// failures. They take the Space as the caller shows it and return at once.

// Whether the Space's lock must be passed before its data is touched.
bool isGated(const Space& space);
// Runs `work` once the user has unlocked the Space; nothing when refused.
QCoro::Task<> withUnlock(ActionContext context, Space space, std::string reason, std::function<void()> work);

FilePanel restorePanel();
FilePanel backUpPanel(const Space& space);

// Asks for one backup file, shows the main window and restores it as a new Space.
void restoreBackupAction(const ActionContext& context);
// Asks where to save the Space's backup (after its lock, when on) and writes it.
void backUpAction(const ActionContext& context, const Space& space);
void showBackUpPanel(const ActionContext& context, const Space& space);

} // namespace ovl
