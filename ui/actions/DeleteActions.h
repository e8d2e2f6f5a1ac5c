#pragma once

#include "model/lock/Uuid.h"
#include "model/Space.h"
#include "ui/actions/ActionContext.h"
#include "ui/foundation/Dialogs.h"

#include <QCoro/QCoroTask>

#include <vector>

namespace ovl {

// The two destructive actions: deleting Spaces after a confirmation the user may
// switch off, and removing everything Ombrivel made. The work is the application
// state's, which touches nothing outside Ombrivel's own folders.

// The question before deleting `spaces` (at least one).
Alert deleteConfirmation(const std::vector<Space>& spaces);
// The question before removing everything; `offerTrash` adds the tick box that also
// moves Ombrivel itself to the Trash.
Alert removeEverythingConfirmation(std::size_t spaceCount, bool offerTrash);
// The note once everything is gone and Ombrivel keeps running.
Alert everythingGoneNote();

// Deletes the Spaces with these ids, in this order, after the confirmation (unless
// switched off); ids without a Space are skipped, and with none left nothing is
// asked. The ids leave the main window's selection before the deletions start. Ends
// when the last deletion has.
QCoro::Task<> deleteAction(ActionContext context, std::vector<Uuid> ids);

// Removes every Space and everything Ombrivel made after the confirmation; when the
// user also asked for it, then moves Ombrivel's own program file to the Trash and
// quits, or says why that failed and keeps running.
QCoro::Task<> removeEverythingAction(ActionContext context);

} // namespace ovl
