#pragma once

#include "platform/ProcessTable.h"

#include <xcb/xcb.h>

#include <cstdint>

namespace ovl::platform {

// Asks the window manager to bring forward (and restore, when minimised) the
// topmost window that belongs to the process or one below it, identified by the
// _NET_WM_PID its client declares. False when there is no X11 display or no such
// window.
bool activateProcessWindow(const ProcessIdentity& root);

// Who asks for a window to come forward, as window managers tell requests apart.
enum class ActivationSource : std::uint32_t {
    Application = 1, // the window's own program
    User = 2,        // a pager or task bar: on the user's direct behalf
};

// Sends the window manager the request to activate `window`, stamped with `time`: a
// time of the X server's clock no older than the user's request, so that the window
// comes forward instead of only asking for attention.
void requestActiveWindow(xcb_connection_t* connection, xcb_window_t window, ActivationSource source,
                         std::uint32_t time);

} // namespace ovl::platform
