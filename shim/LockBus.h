#pragma once

// The lock's messages on the session bus, on a private connection of the library's
// own (the app's bus connections are left alone): lockNow and lockQuery from
// Ombrivel, lockState back to it, and the screen saver's and the login manager's
// signals that lock the copy. libdbus is opened at run time; without it or without a
// bus the messages are simply off. Library thread only.

#include <string_view>

struct DBusConnection;

namespace ovl::shim::LockBus {

void start();
// The library's own connection to the system bus, or nothing.
DBusConnection* systemBus();
// Sends lockState with the text "<space id>|locked" or "|unlocked".
void postLockState(std::string_view object);

} // namespace ovl::shim::LockBus
