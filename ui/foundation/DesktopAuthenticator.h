#pragma once

#include "ui/foundation/SystemAuthenticator.h"

#include <QDBusConnection>

#include <memory>

namespace ovl {

namespace platform {
class FingerprintReader;
}

// The system authenticator of a Linux desktop: a prompt of Ombrivel's own standing in
// for the system's, checking the login password with PAM off the interface's thread
// and the fingerprint with fprintd.
class DesktopAuthenticator : public SystemAuthenticator {
public:
    // What it may confirm the user with; a means left out is not offered.
    struct Backends {
        std::optional<std::string> passwordService;    // the PAM service asked
        std::optional<QDBusConnection> fingerprintBus; // where fprintd is asked
    };

    // PAM's service for Ombrivel (or the system's default) and fprintd on the system bus.
    static Backends systemBackends();

    explicit DesktopAuthenticator(Backends backends);
    ~DesktopAuthenticator() override;

    bool canEvaluate(AuthenticationPolicy policy) override;
    QCoro::Task<bool> authenticate(AuthenticationPolicy policy, QString reason) override;
    std::optional<std::string> fingerprintState() override;

private:
    std::unique_ptr<platform::FingerprintReader> newReader() const;
    bool hasEnrolledFingers() const;
    bool canCheckPassword() const;

    Backends m_backends;
};

} // namespace ovl
