#include "SystemAuthentication.h"

#include "CopyDefaults.h"
#include "Fingerprints.h"
#include "ShimLoop.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dlfcn.h>
#include <pwd.h>
#include <thread>
#include <unistd.h>

namespace ovl::shim::SystemAuthentication {

namespace {

struct PamCalls {
    decltype(&::pam_start) start = nullptr;
    decltype(&::pam_authenticate) authenticate = nullptr;
    decltype(&::pam_acct_mgmt) account = nullptr;
    decltype(&::pam_end) end = nullptr;
};

const PamCalls* pamCalls()
{
    static const PamCalls* calls = []() -> const PamCalls* {
        void* library = dlopen("libpam.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        auto* found = new PamCalls;
        found->start = reinterpret_cast<decltype(&::pam_start)>(dlsym(library, "pam_start"));
        found->authenticate =
            reinterpret_cast<decltype(&::pam_authenticate)>(dlsym(library, "pam_authenticate"));
        found->account = reinterpret_cast<decltype(&::pam_acct_mgmt)>(dlsym(library, "pam_acct_mgmt"));
        found->end = reinterpret_cast<decltype(&::pam_end)>(dlsym(library, "pam_end"));
        if (!found->start || !found->authenticate || !found->account || !found->end) {
            delete found;
            return nullptr;
        }
        return found;
    }();
    return calls;
}

Done gDone;             // library thread only
bool gWaiting = false;  // the cover shows the password field
bool gChecking = false; // a typed password is being checked

// PAM's questions: the password for every prompt that hides what is typed, nothing else.
int converse(int count, const pam_message** messages, pam_response** responses, void* password)
{
    auto* answers = static_cast<pam_response*>(calloc(std::size_t(count), sizeof(pam_response)));
    if (!answers)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style == PAM_PROMPT_ECHO_OFF)
            answers[i].resp = strdup(static_cast<const char*>(password));
    }
    *responses = answers;
    return PAM_SUCCESS;
}

bool checkPassword(const std::string& password)
{
    const PamCalls* pam = pamCalls();
    const passwd* user = getpwuid(getuid());
    if (!pam || !user)
        return false;
    const std::string name = user->pw_name;
    pam_conv conversation{converse, const_cast<char*>(password.c_str())};
    pam_handle_t* handle = nullptr;
    if (pam->start(pamService().c_str(), name.c_str(), &conversation, &handle) != PAM_SUCCESS)
        return false;
    int status = pam->authenticate(handle, PAM_SILENT);
    if (status == PAM_SUCCESS)
        status = pam->account(handle, PAM_SILENT);
    pam->end(handle, status);
    return status == PAM_SUCCESS;
}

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

std::string pamService()
{
    return access("/etc/pam.d/ombrivel", F_OK) == 0 ? "ombrivel" : "other";
}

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
    const bool password = !config.method && pamCalls();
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
                success = checkPassword(password);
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
