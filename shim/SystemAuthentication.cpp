#include "SystemAuthentication.h"

#include "CopyDefaults.h"
#include "Fingerprints.h"
#include "ShimLoop.h"

#include "platform/PasswordCheck.h"

#include <cstring>
#include <ctime>
#include <thread>

namespace ovl::shim::SystemAuthentication {

namespace {

Done gDone;             // library thread only
bool gWaiting = false;  // the cover shows the password field
bool gChecking = false; // a typed password is being checked

void finish(Outcome outcome)
{
    Fingerprints::stop();
    gWaiting = false;
    gChecking = false;
    Done done = std::move(gDone);
    gDone = nullptr;
    if (done)
        done(outcome);
}

} // namespace

bool fingerprintsTrusted(const LockConfig& config)
{
    if (!config.touchIDEpoch)
        return true;
    // Asked on every redraw of a cover: the reader is asked at most once a second.
    static std::optional<std::string> state;
    static double askedAt = -1;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (askedAt < 0 || now.tv_sec - askedAt >= 1) {
        askedAt = double(now.tv_sec);
        state = Fingerprints::enrolmentState();
    }
    if (!state)
        return true;
    try {
        const auto trusted = CopyDefaults::fingers(*config.touchIDEpoch);
        if (!trusted) {
            // The fingerprints first seen for an epoch are the ones trusted.
            CopyDefaults::setFingers(*config.touchIDEpoch, *state);
            return true;
        }
        return *trusted == *state;
    } catch (...) {
        return false;
    }
}

bool begin(const LockConfig& config, Done done)
{
    // With an own secret only fingerprints stand in for it; without one the login
    // password does too.
    const bool password = !config.method && platform::passwordCheckAvailable();
    const bool fingerprints =
        Fingerprints::startVerify([](bool matched) { finish(matched ? Outcome::Success : Outcome::Failed); });
    if (!password && !fingerprints)
        return false;
    gDone = std::move(done);
    gWaiting = password;
    return true;
}

bool waitingForPassword()
{
    return gWaiting;
}

void submitPassword(std::string& typed)
{
    // An empty field is no answer: the prompt stays.
    if (!gWaiting || gChecking || typed.empty())
        return;
    gChecking = true;
    std::string password;
    password.swap(typed);
    try {
        std::thread([password = std::move(password)]() mutable {
            bool success = false;
            try {
                success = platform::checkLoginPassword(password, platform::defaultPasswordService());
            } catch (...) {
            }
            explicit_bzero(password.data(), password.size());
            ShimLoop::post([success] { finish(success ? Outcome::Success : Outcome::Failed); });
        }).detach();
    } catch (...) {
        finish(Outcome::Failed);
    }
}

void cancel()
{
    if (gDone)
        finish(Outcome::Cancelled);
}

} // namespace ovl::shim::SystemAuthentication
