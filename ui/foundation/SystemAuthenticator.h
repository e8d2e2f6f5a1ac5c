#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <string>

namespace ovl {

// What the system is asked to confirm: the owner's fingerprint alone, or whatever the
// system offers (the fingerprint or the login password). The values are those the
// lock records and callers use.
enum class AuthenticationPolicy {
    biometrics = 1,
    deviceOwner = 2,
};

// Asks the system to confirm that the person at the keyboard is the user who owns
// this account, for the lock actions and the lock sheets. It fails closed: what
// cannot be asked, a refusal, an error and a closed prompt all answer false, and
// nothing switches that off. Callers that need a stand-in in their tests take a
// reference to this interface; the program hands them system().
class SystemAuthenticator {
public:
    virtual ~SystemAuthenticator();

    // Whether the policy can be asked now: for biometrics, a fingerprint reader with a
    // finger of the user enrolled; for the owner, that or the login password. Says
    // nothing about why not. May wait for the system; for biometrics it may be asked
    // from a worker thread, as the inspector does to keep the window responsive.
    virtual bool canEvaluate(AuthenticationPolicy policy) = 0;

    // Shows the system's prompt with `reason` (a lower-case phrase such as "reset the
    // PIN of Claude · Work") and answers whether the user was confirmed. False at once,
    // without a prompt, when the policy cannot be asked. Every call prompts anew;
    // nothing is remembered between calls. Never throws, shows nothing else, logs
    // nothing. Main thread; the caller is suspended, the interface keeps running.
    virtual QCoro::Task<bool> authenticate(AuthenticationPolicy policy, QString reason) = 0;

    // What the user's enrolled fingers are now (fingerprintEnrolmentState), for
    // telling later whether they changed; none without a fingerprint reader. Like
    // canEvaluate for biometrics, it may be asked from a worker thread.
    virtual std::optional<std::string> fingerprintState() = 0;

    // The system's own: the login password through PAM, fingerprints through fprintd.
    static SystemAuthenticator& system();
};

// authenticate() of the system's authenticator.
QCoro::Task<bool> authenticate(AuthenticationPolicy policy, QString reason);

} // namespace ovl
