#pragma once

// Events the X server sends only about a window that is, or is about to be, on the
// screen. Every toolkit asks for some of them on its windows: exposures to draw,
// structure changes to follow its size. The first one an app reads tells the library
// that the app shows windows.

#include <xcb/xcb.h>

namespace ovl::shim {

inline bool showsAWindow(const xcb_generic_event_t* event)
{
    switch (event->response_type & 0x7f) {
    case XCB_EXPOSE:
    case XCB_VISIBILITY_NOTIFY:
    case XCB_MAP_NOTIFY:
    case XCB_REPARENT_NOTIFY:
    case XCB_CONFIGURE_NOTIFY:
    case XCB_FOCUS_IN:
        return true;
    default:
        return false;
    }
}

} // namespace ovl::shim
