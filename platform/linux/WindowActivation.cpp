#include "WindowActivation.h"

#include "X11Connection.h"

#include <algorithm>
#include <set>

namespace ovl::platform {

void requestActiveWindow(xcb_connection_t* connection, xcb_window_t window, ActivationSource source,
                         std::uint32_t time)
{
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = internAtom(connection, "_NET_ACTIVE_WINDOW");
    message.data.data32[0] = static_cast<std::uint32_t>(source);
    message.data.data32[1] = time;
    const xcb_window_t root = rootWindow(connection);
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
}

bool activateProcessWindow(const ProcessIdentity& root)
{
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    const auto family = ProcessTable::current().family(root);
    if (family.empty())
        return false;
    const std::set<std::uint32_t> pids(family.begin(), family.end());

    const xcb_window_t rootWin = rootWindow(connection);
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    // Bottom to top; the last window of the family is the one the user saw last.
    auto clients = cardinalProperty(connection, rootWin, internAtom(connection, "_NET_CLIENT_LIST_STACKING"),
                                    XCB_ATOM_WINDOW);
    if (clients.empty())
        clients = cardinalProperty(connection, rootWin, internAtom(connection, "_NET_CLIENT_LIST"),
                                   XCB_ATOM_WINDOW);
    auto window = std::find_if(clients.rbegin(), clients.rend(), [&](std::uint32_t client) {
        auto pid = cardinalProperty(connection, client, pidAtom, XCB_ATOM_CARDINAL);
        return !pid.empty() && pids.count(pid.front()) > 0;
    });
    if (window == clients.rend())
        return false;

    // On the user's behalf (a hot key, a click, a second start), which window managers
    // do not treat as an application stealing the focus; with CurrentTime some would
    // still only mark the window as wanting attention.
    requestActiveWindow(connection, *window, ActivationSource::User, x11ServerTime());
    return true;
}

} // namespace ovl::platform
