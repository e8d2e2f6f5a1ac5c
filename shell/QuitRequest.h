#pragma once

#include "model/lock/Uuid.h"

namespace ovl {

class RunningMonitor;

// Asks a running Space's copy to quit: marks it as quitting first, so every view
// shows it at once, then asks each of its processes to end. Nobody waits and
// nothing is forced. False when the copy does not run.
bool askToQuit(RunningMonitor& running, const Uuid& spaceID);

} // namespace ovl
