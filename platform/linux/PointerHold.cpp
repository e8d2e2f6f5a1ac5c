/*
 * Holds the X11 pointer for one window and lets it go again. Both functions do nothing unless Qt
 * runs on its xcb platform.
 */
#include "platform/PointerHold.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

#include <cstdlib>
#include <memory>

namespace ovl::platform {

bool holdPointer(QWindow* window)
{
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return false;
    // Owner events: a click on one of Ombrivel's windows is that window's as ever.
    const auto cookie =
        xcb_grab_pointer(connection, 1, static_cast<xcb_window_t>(window->winId()),
                         XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE, XCB_GRAB_MODE_ASYNC,
                         XCB_GRAB_MODE_ASYNC, XCB_WINDOW_NONE, XCB_CURSOR_NONE, x11ServerTime());
    // Waiting for the reply also sends the request. xcb allocates the reply with malloc, hence
    // free().
    std::unique_ptr<xcb_grab_pointer_reply_t, decltype(&std::free)> reply(
        xcb_grab_pointer_reply(connection, cookie, nullptr), &std::free);
    // A reply can still be a refusal, for instance when another client already holds the pointer.
    return reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
}

void releasePointer()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (xcb_connection_t* connection = x11Connection()) {
        xcb_ungrab_pointer(connection, x11ServerTime());
        // No reply is awaited here, so without the flush the request could stay in xcb's buffer
        // and the pointer stay held.
        xcb_flush(connection);
    }
}

} // namespace ovl::platform
