#include "Fingerprints.h"

#include "BusConnection.h"
#include "LockBus.h"

#include "model/lock/FingerprintState.h"

#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace ovl::shim::Fingerprints {

namespace {

constexpr const char* kService = "net.reactivated.Fprint";
constexpr const char* kDevice = "net.reactivated.Fprint.Device";
constexpr std::chrono::milliseconds kTimeout{3000};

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
std::optional<bus::Message> call(const char* path, const char* interface, const char* member,
                                 const std::vector<std::string>& arguments)
{
    bus::Connection* connection = LockBus::systemBus();
    if (!connection)
        return std::nullopt;
    return connection->call(bus::methodCall(kService, path, interface, member, arguments), kTimeout);
}

// The unique name of the connection that sent a reply; nothing for no reply.
std::optional<std::string> answeredBy(const std::optional<bus::Message>& reply)
{
    if (!reply || reply->sender.empty())
        return std::nullopt;
    return reply->sender;
}

std::optional<std::string> defaultDevice()
{
    const auto reply =
        call("/net/reactivated/Fprint/Manager", "net.reactivated.Fprint.Manager", "GetDefaultDevice", {});
    return reply ? bus::ArgumentReader(*reply).objectPath() : std::nullopt;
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
    const auto reply = call(device->c_str(), kDevice, "ListEnrolledFingers", {userName()});
    std::vector<std::string> fingers;
    if (reply)
        fingers = bus::ArgumentReader(*reply).stringArray().value_or(std::vector<std::string>());
    // A user without enrolled fingers gets an error reply: an empty set.
    return fingerprintEnrolmentState(std::move(fingers));
}

bool startVerify(std::function<void(bool matched)> done)
{
    stop();
    const auto device = defaultDevice();
    if (!device || !call(device->c_str(), kDevice, "Claim", {userName()}))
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
    call(device.c_str(), kDevice, "VerifyStop", {});
    call(device.c_str(), kDevice, "Release", {});
}

void verifyStatus(const bus::Message& message)
{
    if (gDevice.empty() || gDevice != message.path || message.sender.empty() || gService != message.sender)
        return;
    bus::ArgumentReader arguments(message);
    const auto result = arguments.string();
    const auto done = arguments.boolean();
    if (!result || !done)
        return;
    const std::string& status = *result;
    if (status == "verify-match")
        finish(true);
    else if (*done || status == "verify-no-match" || status == "verify-disconnected" ||
             status == "verify-unknown-error")
        finish(false);
}

} // namespace ovl::shim::Fingerprints
