#pragma once

#include <QString>

namespace ovl::platform {

// Messages between Ombrivel and its copies, as signals on the session bus: path
// /com/quillfen/Ombrivel, interface com.quillfen.Ombrivel, the member the last part of
// `name` ("com.quillfen.Ombrivel.lockNow" → lockNow), and the object as one string.
// Returns false when there is no session bus or the signal could not be sent.
bool postDistributedNotification(const QString& name, const QString& object);

} // namespace ovl::platform
