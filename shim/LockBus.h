#pragma once

// The lock's messages on the session bus, on connections of the library's own (the
// app's bus connections are left alone, and libdbus is not loaded for them): lockNow
// and lockQuery from Ombrivel, lockState back to it, and the screen saver's and the
// login manager's signals that lock the copy. Without a bus the messages are simply
// off. Library thread only.

#include <string_view>

namespace ovl::shim::bus {
class Connection;
}

namespace ovl::shim::LockBus {

void start();
// The library's own connection to the system bus, or nothing once it is gone.
bus::Connection* systemBus();
// Sends lockState with the text "<space id>|locked" or "|unlocked".
void postLockState(std::string_view object);

} // namespace ovl::shim::LockBus
