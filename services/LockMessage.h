#pragma once

#include <QString>

namespace ovl {

// Tells the running copies to cover themselves: `object` is "all" or a Space's UUID
// text in upper case. False when the message could not be sent.
bool postLockNow(const QString& object);

} // namespace ovl
