#pragma once

// The library's view of the copy's windows, through its own X connection on the
// library's thread: it finds this process's top-level windows, labels the ordinary
// ones with the strip and the title tag, hosts the lock covers over them and tells
// the lock when the app becomes active or inactive. Everything here runs on the
// library's thread unless said otherwise.

#include <cstdint>

namespace ovl::shim::WindowWatch {

// Any thread, before the library's thread runs: opens the connection; false when no
// X connection can be had.
bool connect();
// Starts watching the windows, on the library's thread.
void begin();

// Covers: raised over every window that qualifies while the copy is locked. False
// when the library has no X connection to cover anything with.
bool coverAll();
void removeCovers();
void redrawCovers();

// Whether the window manager's active window is one of the copy's.
bool appIsActive();

// Any thread: the key symbol of a key code in the given column of the keyboard map
// (0 plain, 1 with Shift); 0 when unknown.
std::uint32_t keysymOf(std::uint8_t keycode, int column);
// Any thread: the major opcode of the X input extension, 0 when unknown.
std::uint8_t inputExtensionOpcode();

} // namespace ovl::shim::WindowWatch
