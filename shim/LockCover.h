#pragma once

// The lock cover: what each covered window shows while the copy is locked and how it
// answers keys and clicks. The cover windows themselves belong to WindowWatch; this
// draws into them (cairo, opened at run time) and keeps the one state all covers
// share: the typed secret, the pattern being drawn, the status line. Library thread only.

#include <cstdint>
#include <optional>
#include <string>
#include <xcb/xcb.h>

namespace ovl::shim::LockCover {

enum class Pointer { Press, Motion, Release };

// The app as its copy names it, else the Space's name.
std::string appName();
// The cover's title, which also names the cover window: "<app> is locked".
std::string title();

// Whether covers can be drawn at all (cairo is there).
bool canDraw();
void paint(xcb_connection_t* connection, xcb_window_t window, xcb_visualtype_t* visual, int width,
           int height);
// Before the connection is closed: cairo keeps what it learnt of each connection it
// drew on and finds it again by its address, which a later connection may get.
void forgetConnection(xcb_connection_t* connection, xcb_window_t root, xcb_visualtype_t* visual);
// A click or drag on a cover of the given size; covers are redrawn when it changed something.
void pointer(Pointer kind, double x, double y, int width, int height);
// A key press the app did not get: its key symbol and X modifier state.
void key(std::uint32_t keysym, std::uint16_t state);

// What the lock tells every cover.
void setStatus(std::optional<std::string> text);
void setPasscodeEnabled(bool enabled);
void showSecretEntry();
// Forgets what was typed or drawn (on unlock and when covers are rebuilt).
void reset();

} // namespace ovl::shim::LockCover
