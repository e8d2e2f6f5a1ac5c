#include "LockBus.h"

#include "DBusCalls.h"
#include "Fingerprints.h"
#include "LockState.h"
#include "ShimLoop.h"

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <cstring>
#include <string>

namespace ovl::shim::LockBus {

namespace {

constexpr const char* kPath = "/com/quillfen/Ombrivel";
constexpr const char* kInterface = "com.quillfen.Ombrivel";

const DBusCalls* gCalls = nullptr; // library thread only
DBusConnection* gSession = nullptr;
DBusConnection* gSystem = nullptr;

std::string stringArgument(DBusMessage* message)
{
    const char* text = nullptr;
    DBusError error;
    gCalls->dbus_error_init(&error);
    const bool read =
        gCalls->dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    gCalls->dbus_error_free(&error);
    return read && text ? std::string(text) : std::string();
}

bool booleanArgument(DBusMessage* message)
{
    dbus_bool_t value = false;
    DBusError error;
    gCalls->dbus_error_init(&error);
    const bool read =
        gCalls->dbus_message_get_args(message, &error, DBUS_TYPE_BOOLEAN, &value, DBUS_TYPE_INVALID);
    gCalls->dbus_error_free(&error);
    return read && value;
}

void handle(DBusMessage* message)
{
    const DBusCalls& c = *gCalls;
    if (c.dbus_message_is_signal(message, kInterface, "lockNow"))
        Lock::lockNowMessage(stringArgument(message));
    else if (c.dbus_message_is_signal(message, kInterface, "lockQuery"))
        Lock::lockQueryMessage();
    else if ((c.dbus_message_is_signal(message, "org.freedesktop.ScreenSaver", "ActiveChanged") ||
              c.dbus_message_is_signal(message, "org.gnome.ScreenSaver", "ActiveChanged") ||
              c.dbus_message_is_signal(message, "org.freedesktop.login1.Manager", "PrepareForSleep")) &&
             booleanArgument(message))
        Lock::screenLocked();
    else if (c.dbus_message_is_signal(message, "org.freedesktop.login1.Session", "Lock"))
        Lock::screenLocked();
    else if (c.dbus_message_is_signal(message, "net.reactivated.Fprint.Device", "VerifyStatus"))
        Fingerprints::verifyStatus(message);
}

void drain(DBusConnection* connection)
{
    gCalls->dbus_connection_read_write(connection, 0);
    while (DBusMessage* message = gCalls->dbus_connection_pop_message(connection)) {
        try {
            handle(message);
        } catch (...) {
        }
        gCalls->dbus_message_unref(message);
    }
}

DBusConnection* open(DBusBusType type, std::initializer_list<const char*> rules)
{
    DBusError error;
    gCalls->dbus_error_init(&error);
    DBusConnection* connection = gCalls->dbus_bus_get_private(type, &error);
    gCalls->dbus_error_free(&error);
    if (!connection)
        return nullptr;
    gCalls->dbus_connection_set_exit_on_disconnect(connection, false);
    for (const char* rule : rules) {
        gCalls->dbus_error_init(&error);
        gCalls->dbus_bus_add_match(connection, rule, &error);
        gCalls->dbus_error_free(&error);
    }
    int fd = -1;
    if (!gCalls->dbus_connection_get_unix_fd(connection, &fd))
        return connection;
    ShimLoop::watch(fd, [connection] { drain(connection); });
    // Blocking calls (to the fingerprint reader) read ahead into libdbus's queue.
    ShimLoop::addIdle([connection] { drain(connection); });
    drain(connection);
    return connection;
}

} // namespace

void start()
{
    if (gCalls || !(gCalls = dbusCalls()))
        return;
    // Screen-saver and login-manager signals count only from the services that own
    // those names; the bus delivers nothing else for these rules.
    gSession = open(
        DBUS_BUS_SESSION,
        {"type='signal',interface='com.quillfen.Ombrivel',path='/com/quillfen/Ombrivel',member='lockNow'",
         "type='signal',interface='com.quillfen.Ombrivel',path='/com/quillfen/Ombrivel',member='lockQuery'",
         "type='signal',sender='org.freedesktop.ScreenSaver',interface='org.freedesktop.ScreenSaver',"
         "member='ActiveChanged'",
         "type='signal',sender='org.gnome.ScreenSaver',interface='org.gnome.ScreenSaver',"
         "member='ActiveChanged'"});
    gSystem =
        open(DBUS_BUS_SYSTEM,
             {"type='signal',sender='org.freedesktop.login1',interface='org.freedesktop.login1.Manager',"
              "member='PrepareForSleep'",
              "type='signal',sender='org.freedesktop.login1',interface='org.freedesktop.login1.Session',"
              "member='Lock'",
              "type='signal',sender='net.reactivated.Fprint',interface='net.reactivated.Fprint.Device',"
              "member='VerifyStatus'"});
}

DBusConnection* systemBus()
{
    return gSystem;
}

void postLockState(std::string_view object)
{
    if (!gCalls || !gSession)
        return;
    DBusMessage* message = gCalls->dbus_message_new_signal(kPath, kInterface, "lockState");
    if (!message)
        return;
    const std::string text(object);
    const char* argument = text.c_str();
    if (gCalls->dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID)) {
        gCalls->dbus_connection_send(gSession, message, nullptr);
        gCalls->dbus_connection_flush(gSession);
    }
    gCalls->dbus_message_unref(message);
}

} // namespace ovl::shim::LockBus
