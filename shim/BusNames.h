#pragma once

// Single-instance bus names of a copy that speaks D-Bus through libdbus (Qt's D-Bus
// module and KDE's single-instance service among them). Every well-known name the
// copy's app claims is claimed in the Space's form (see spaceBusName), and the app's
// calls to such a name, its questions about it and its lists of the bus's names follow
// that form. So a copy's second start hands its files to the copy already running, the
// original's to the original, and a program that finds its instances by the start of
// their names sees those of its own Space alone.

#include <dbus/dbus.h>

#include <string>

namespace ovl::shim {

// A copy of `message` naming the Space's form of the app's bus names, owned by the
// caller; nothing when the message goes out as it is.
DBusMessage* withSpaceBusNames(DBusConnection* connection, DBusMessage* message);

// Whether `message` asks for the list of the bus's names, whose reply the copy sees
// through namesForCopy.
bool listsBusNames(DBusMessage* message);

// The list in `reply` as the copy sees it: its own Space's names as the app gave them,
// without other Spaces' names or those the same program holds outside the Space. Takes
// `reply` and returns the reply to hand over.
DBusMessage* namesForCopy(DBusConnection* connection, DBusMessage* reply);

// The names this process knows as its app's own in the Space, shared by the libdbus
// and GDBus sides: those it claimed, asked about in the Space's form or saw listed in it.
void rememberAppBusName(const std::string& name);
bool isAppBusName(const std::string& name);
// Names found to be none of the app's, not asked about again for a while.
void rememberSharedBusName(const std::string& name);
bool isRecentlySharedBusName(const std::string& name);
// Whether the bus names of this process follow the Space's form.
bool separatesBusNames();
// The program a process runs, by the name of its file; empty when unknown.
std::string programName(int pid);

} // namespace ovl::shim
