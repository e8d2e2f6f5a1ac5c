#pragma once

// The lock's state machine inside the copy: when it locks, how a typed secret is
// checked and how guessing is slowed down, and what it tells Ombrivel over the
// session bus. Library thread only, unless said otherwise.

#include <cstdint>
#include <string>
#include <string_view>

namespace ovl::shim::Lock {

// At library start, on the app's thread, once gLocked is read from "enabled": a copy
// that starts locked is watched from here on, and ends here when it has no X
// connection rather than run uncovered. An open copy is watched from the first event
// the app reads about a window on the screen, so that a program that shows no window
// pays for no connection, no bus and no thread of the library's.
void start();
// Any thread, any number of times: the watch of windows and messages (the library's
// X and bus connections and its thread) started by the first call.
void watch();

// The library's X connection is gone, and every cover with it: a locked copy ends
// here rather than run uncovered, as it does when it cannot be covered at start.
void coverLost();

// The first window of the copy was mapped (the app finished launching).
void didFinishLaunching();
void activeChanged(bool active);

void lockNow();
void unlockNow();
void promptUnlock();
// Checks a typed secret off the library's thread; the text is wiped once copied.
void tryPasscode(std::string& typed);

// The message of a lock-now, lock-query signal, or a screen lock / sleep.
void lockNowMessage(std::string_view object);
void lockQueryMessage();
void screenLocked();

} // namespace ovl::shim::Lock
