#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace ovl::platform {

// The application's own connection to the X server (Qt's); null when Ombrivel
// does not run on X11 (offscreen, or no GUI application).
xcb_connection_t* applicationX11Connection();

// The root window of the connection's first screen.
xcb_window_t rootWindow(xcb_connection_t* connection);

xcb_atom_t internAtom(xcb_connection_t* connection, std::string_view name);

// A 32-bit property of a window as a list (windows, cardinals); empty when unset.
std::vector<std::uint32_t> cardinalProperty(xcb_connection_t* connection, xcb_window_t window,
                                            xcb_atom_t property, xcb_atom_t type);

} // namespace ovl::platform
