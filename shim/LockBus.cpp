#include "LockBus.h"

#include "BusConnection.h"
#include "Fingerprints.h"
#include "LockState.h"
#include "RealFunction.h"
#include "ShimLoop.h"

#include <sys/socket.h>

#include <initializer_list>
#include <memory>

namespace ovl::shim::LockBus {

namespace {

constexpr const char* kPath = "/com/quillfen/Ombrivel";
constexpr const char* kInterface = "com.quillfen.Ombrivel";
constexpr std::chrono::milliseconds kOpenTimeout{5000};

OVL_REAL_FUNCTION(connect, "libc.so.6");

std::unique_ptr<bus::Connection> gSession; // library thread only
std::unique_ptr<bus::Connection> gSystem;

// The screen saver's and the login manager's signals are asked for from the names of
// those services alone, so the bus routes only theirs here; a signal addressed to this
// connection directly passes no such rule and may come from anyone.
bool broadcast(const bus::Message& message)
{
    return message.destination.empty();
}

bool switchedOn(const bus::Message& message)
{
    return bus::ArgumentReader(message).boolean().value_or(false);
}

void handle(const bus::Message& message)
{
    if (message.isSignal(kInterface, "lockNow"))
        Lock::lockNowMessage(bus::ArgumentReader(message).string().value_or(std::string()));
    else if (message.isSignal(kInterface, "lockQuery"))
        Lock::lockQueryMessage();
    else if ((message.isSignal("org.freedesktop.ScreenSaver", "ActiveChanged") ||
              message.isSignal("org.gnome.ScreenSaver", "ActiveChanged") ||
              message.isSignal("org.freedesktop.login1.Manager", "PrepareForSleep")) &&
             broadcast(message) && switchedOn(message))
        Lock::screenLocked();
    else if (message.isSignal("org.freedesktop.login1.Session", "Lock") && broadcast(message))
        Lock::screenLocked();
    else if (message.isSignal("net.reactivated.Fprint.Device", "VerifyStatus"))
        Fingerprints::verifyStatus(message);
}

// Handles what the connection holds (after reading the socket when `read`); a
// connection that closed is let go.
void drain(std::unique_ptr<bus::Connection>& connection, bool read)
{
    if (!connection)
        return;
    if (read)
        connection->readAvailable();
    while (connection) {
        const auto message = connection->pop();
        if (!message)
            break;
        try {
            handle(*message);
        } catch (...) {
        }
    }
    if (connection && !connection->connected()) {
        ShimLoop::unwatch(connection->fd());
        connection.reset();
    }
}

std::unique_ptr<bus::Connection> open(const std::string& address, std::initializer_list<const char*> rules,
                                      std::unique_ptr<bus::Connection>& slot)
{
    const auto connect = real_connect.get();
    if (address.empty() || !connect)
        return nullptr;
    auto connection = bus::Connection::open(address, connect, kOpenTimeout);
    if (!connection)
        return nullptr;
    for (const char* rule : rules)
        connection->addMatch(rule);
    const int fd = connection->fd();
    ShimLoop::watch(fd, [&slot] { drain(slot, true); });
    // Blocking calls (to the fingerprint reader) keep what else arrives meanwhile.
    ShimLoop::addIdle([&slot] { drain(slot, false); });
    return connection;
}

} // namespace

void start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    // Screen-saver and login-manager signals count only from the services that own
    // those names; the bus delivers nothing else for these rules.
    gSession = open(
        bus::sessionBusAddress(),
        {"type='signal',interface='com.quillfen.Ombrivel',path='/com/quillfen/Ombrivel',member='lockNow'",
         "type='signal',interface='com.quillfen.Ombrivel',path='/com/quillfen/Ombrivel',member='lockQuery'",
         "type='signal',sender='org.freedesktop.ScreenSaver',interface='org.freedesktop.ScreenSaver',"
         "member='ActiveChanged'",
         "type='signal',sender='org.gnome.ScreenSaver',interface='org.gnome.ScreenSaver',"
         "member='ActiveChanged'"},
        gSession);
    drain(gSession, true);
    gSystem =
        open(bus::systemBusAddress(),
             {"type='signal',sender='org.freedesktop.login1',interface='org.freedesktop.login1.Manager',"
              "member='PrepareForSleep'",
              "type='signal',sender='org.freedesktop.login1',interface='org.freedesktop.login1.Session',"
              "member='Lock'",
              "type='signal',sender='net.reactivated.Fprint',interface='net.reactivated.Fprint.Device',"
              "member='VerifyStatus'"},
             gSystem);
    drain(gSystem, true);
}

bus::Connection* systemBus()
{
    return gSystem.get();
}

void postLockState(std::string_view object)
{
    if (gSession)
        gSession->send(bus::signal(kPath, kInterface, "lockState", {std::string(object)}));
}

} // namespace ovl::shim::LockBus
