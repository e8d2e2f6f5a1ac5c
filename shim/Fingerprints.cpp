#include "Fingerprints.h"

#include "DBusCalls.h"
#include "LockBus.h"

#include "model/lock/FingerprintState.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace ovl::shim::Fingerprints {

namespace {

constexpr const char* kService = "net.reactivated.Fprint";
constexpr const char* kDevice = "net.reactivated.Fprint.Device";
constexpr int kTimeout = 3000;

std::string gDevice; // the claimed reader while verifying
// The unique bus name of the fingerprint service that took the verification: a
// result counts only from there, since anyone on the system bus may send a signal
// to the copy's connection directly.
std::string gService;
std::function<void(bool)> gDone;

std::string userName()
{
    const passwd* user = getpwuid(getuid());
    return user ? user->pw_name : "";
}

// A method call with string arguments; the reply, or nothing on error.
DBusMessage* call(const char* path, const char* interface, const char* member,
                  std::vector<std::string> arguments)
{
    const DBusCalls* c = dbusCalls();
    DBusConnection* bus = LockBus::systemBus();
    if (!c || !bus)
        return nullptr;
    DBusMessage* message = c->dbus_message_new_method_call(kService, path, interface, member);
    if (!message)
        return nullptr;
    for (const std::string& argument : arguments) {
        const char* text = argument.c_str();
        c->dbus_message_append_args(message, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID);
    }
    DBusError error;
    c->dbus_error_init(&error);
    DBusMessage* reply = c->dbus_connection_send_with_reply_and_block(bus, message, kTimeout, &error);
    c->dbus_error_free(&error);
    c->dbus_message_unref(message);
    return reply;
}

bool succeeded(DBusMessage* reply)
{
    if (!reply)
        return false;
    dbusCalls()->dbus_message_unref(reply);
    return true;
}

// The unique name of the connection that sent a reply, which is then given back;
// nothing for no reply.
std::optional<std::string> answeredBy(DBusMessage* reply)
{
    if (!reply)
        return std::nullopt;
    const char* sender = dbusCalls()->dbus_message_get_sender(reply);
    std::optional<std::string> name;
    if (sender && *sender)
        name = sender;
    dbusCalls()->dbus_message_unref(reply);
    return name;
}

std::optional<std::string> defaultDevice()
{
    DBusMessage* reply =
        call("/net/reactivated/Fprint/Manager", "net.reactivated.Fprint.Manager", "GetDefaultDevice", {});
    if (!reply)
        return std::nullopt;
    const DBusCalls& c = *dbusCalls();
    const char* path = nullptr;
    DBusError error;
    c.dbus_error_init(&error);
    std::optional<std::string> device;
    if (c.dbus_message_get_args(reply, &error, DBUS_TYPE_OBJECT_PATH, &path, DBUS_TYPE_INVALID) && path)
        device = path;
    c.dbus_error_free(&error);
    c.dbus_message_unref(reply);
    return device;
}

void finish(bool matched)
{
    stop();
    auto done = std::move(gDone);
    gDone = nullptr;
    if (done)
        done(matched);
}

} // namespace

std::optional<std::string> enrolmentState()
{
    const auto device = defaultDevice();
    if (!device)
        return std::nullopt;
    DBusMessage* reply = call(device->c_str(), kDevice, "ListEnrolledFingers", {userName()});
    std::vector<std::string> fingers;
    if (reply) {
        const DBusCalls& c = *dbusCalls();
        DBusMessageIter iter, array;
        if (c.dbus_message_iter_init(reply, &iter) &&
            c.dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_ARRAY) {
            c.dbus_message_iter_recurse(&iter, &array);
            while (c.dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
                const char* finger = nullptr;
                c.dbus_message_iter_get_basic(&array, &finger);
                if (finger)
                    fingers.emplace_back(finger);
                c.dbus_message_iter_next(&array);
            }
        }
        c.dbus_message_unref(reply);
    }
    // A user without enrolled fingers gets an error reply: an empty set.
    return fingerprintEnrolmentState(std::move(fingers));
}

bool startVerify(std::function<void(bool matched)> done)
{
    stop();
    const auto device = defaultDevice();
    if (!device || !succeeded(call(device->c_str(), kDevice, "Claim", {userName()})))
        return false;
    gDevice = *device;
    const auto service = answeredBy(call(device->c_str(), kDevice, "VerifyStart", {"any"}));
    if (!service) {
        stop();
        return false;
    }
    gService = *service;
    gDone = std::move(done);
    return true;
}

void stop()
{
    if (gDevice.empty())
        return;
    const std::string device = std::move(gDevice);
    gDevice.clear();
    gService.clear();
    succeeded(call(device.c_str(), kDevice, "VerifyStop", {}));
    succeeded(call(device.c_str(), kDevice, "Release", {}));
}

void verifyStatus(DBusMessage* message)
{
    const DBusCalls& c = *dbusCalls();
    const char* path = c.dbus_message_get_path(message);
    const char* sender = c.dbus_message_get_sender(message);
    if (gDevice.empty() || !path || gDevice != path || !sender || gService != sender)
        return;
    const char* result = nullptr;
    dbus_bool_t done = false;
    DBusError error;
    c.dbus_error_init(&error);
    const bool read = c.dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &result, DBUS_TYPE_BOOLEAN,
                                              &done, DBUS_TYPE_INVALID);
    c.dbus_error_free(&error);
    if (!read || !result)
        return;
    const std::string status = result;
    if (status == "verify-match")
        finish(true);
    else if (done || status == "verify-no-match" || status == "verify-disconnected" ||
             status == "verify-unknown-error")
        finish(false);
}

} // namespace ovl::shim::Fingerprints
