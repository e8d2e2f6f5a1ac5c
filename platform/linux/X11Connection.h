#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ovl::platform {

// The connection to the X server that the X-only jobs (hot-key grabs, activating the
// copies' windows, asking which window is in front) use: Qt's own when Qt runs on
// X11; otherwise one of Ombrivel's own to the server DISPLAY names (Xwayland on a
// Wayland desktop), opened on first use and kept for the run, whose events are handed
// to the application's native event filters as Qt hands those of its own. Null when
// no X server can be reached. Main thread only.
xcb_connection_t* x11Connection();

// The root window of the connection's first screen.
xcb_window_t rootWindow(xcb_connection_t* connection);

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name);

// A 32-bit property of a window as a list (windows, cardinals); empty when unset.
std::vector<std::uint32_t> cardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type);

// The X server's clock now, in its milliseconds: the time of a request made on the
// user's behalf, which window managers weigh against the user's last input before
// they let a window come forward. 0 (CurrentTime) when no X server can be reached.
std::uint32_t x11ServerTime();

} // namespace ovl::platform
