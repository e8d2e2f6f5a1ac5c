#include "WindowActivation.h"

#include "X11Connection.h"

#include <algorithm>
#include <set>

namespace ovl::platform {

bool activateProcessWindow(const ProcessIdentity& root)
{
    xcb_connection_t* connection = applicationX11Connection();
    if (!connection)
        return false;
    const auto family = ProcessTable::current().family(root);
    if (family.empty())
        return false;
    const std::set<std::uint32_t> pids(family.begin(), family.end());

    const xcb_window_t rootWin = rootWindow(connection);
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    const xcb_atom_t activeAtom = internAtom(connection, "_NET_ACTIVE_WINDOW");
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

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = *window;
    message.type = activeAtom;
    // Source 2: a request on the user's behalf, which window managers do not
    // treat as an application stealing the focus.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, rootWin,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

} // namespace ovl::platform
