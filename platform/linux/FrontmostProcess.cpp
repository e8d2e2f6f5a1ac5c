/*
 * Finds the process of the active X11 window by reading the window from the root's
 * _NET_ACTIVE_WINDOW and then that window's _NET_WM_PID.
 */
#include "platform/FrontmostProcess.h"

#include "X11Connection.h"

namespace ovl::platform {

std::optional<pid_t> frontmostProcess()
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const auto active = cardinalProperty(connection, rootWindow(connection),
                                         internAtom(connection, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (active.empty() || active.front() == XCB_WINDOW_NONE)
        return std::nullopt;
    const auto pid = cardinalProperty(connection, active.front(), internAtom(connection, "_NET_WM_PID"),
                                      XCB_ATOM_CARDINAL);
    // Windows need not set a process id, so a missing one gives no result.
    if (pid.empty() || pid.front() == 0)
        return std::nullopt;
    return static_cast<pid_t>(pid.front());
}

} // namespace ovl::platform
