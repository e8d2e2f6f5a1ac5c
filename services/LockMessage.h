#pragma once

#include <QString>

#include <sys/types.h>

#include <functional>
#include <optional>

class QObject;

namespace ovl {

// Tells the running copies to cover themselves: `object` is "all" or a Space's UUID
// text in upper case. False when the message could not be sent.
bool postLockNow(const QString& object);

// Asks every running copy to report whether it is locked.
bool postLockQuery();

// Hears the copies' lock-state reports for as long as `context` lives: each report's
// text and the process that sent it (none when the bus could not tell). False when
// there is no session bus.
bool observeLockStates(QObject* context,
                       std::function<void(const QString& state, std::optional<pid_t> sender)> handler);

} // namespace ovl
