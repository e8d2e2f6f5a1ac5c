#pragma once

#include "platform/ProcessTable.h"

namespace ovl::platform {

// Asks the window manager to bring forward (and restore, when minimised) the
// topmost window that belongs to the process or one below it, identified by the
// _NET_WM_PID its client declares. False when there is no X11 display or no such
// window.
bool activateProcessWindow(const ProcessIdentity& root);

} // namespace ovl::platform
