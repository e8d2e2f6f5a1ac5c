/*
 * Confirms the user by password, fingerprint or both, depending on the policy and on what the
 * backends offer. newReader() makes a fresh reader for each question, and hasEnrolledFingers() and
 * canCheckPassword() decide which means count as available. authenticate() repeats those checks
 * itself, so it does not rely on an earlier canEvaluate().
 */
#include "ui/foundation/DesktopAuthenticator.h"

#include "model/lock/FingerprintState.h"
#include "platform/FingerprintReader.h"
#include "platform/PasswordCheck.h"
#include "ui/foundation/AuthenticationPrompt.h"

#include <QCoro/QCoroSignal>

namespace ovl {

DesktopAuthenticator::Backends DesktopAuthenticator::systemBackends()
{
    return {platform::defaultPasswordService(), QDBusConnection::systemBus()};
}

DesktopAuthenticator::DesktopAuthenticator(Backends backends) : m_backends(std::move(backends)) {}

DesktopAuthenticator::~DesktopAuthenticator() = default;

std::unique_ptr<platform::FingerprintReader> DesktopAuthenticator::newReader() const
{
    if (!m_backends.fingerprintBus)
        return nullptr;
    return std::make_unique<platform::FingerprintReader>(*m_backends.fingerprintBus);
}

bool DesktopAuthenticator::hasEnrolledFingers() const
{
    const auto reader = newReader();
    if (!reader)
        return false;
    // A failed query counts the same as no enrolled fingers, so the fingerprint is then not
    // offered.
    const auto fingers = reader->enrolledFingers();
    return fingers && !fingers->empty();
}

bool DesktopAuthenticator::canCheckPassword() const
{
    return m_backends.passwordService && platform::passwordCheckAvailable();
}

bool DesktopAuthenticator::canEvaluate(AuthenticationPolicy policy)
{
    // The password counts for deviceOwner alone; any other policy needs an enrolled finger.
    if (policy == AuthenticationPolicy::deviceOwner && canCheckPassword())
        return true;
    return hasEnrolledFingers();
}

QCoro::Task<bool> DesktopAuthenticator::authenticate(AuthenticationPolicy policy, QString reason)
{
    // The fingerprint alone offers no password to fall back on.
    const bool password = policy == AuthenticationPolicy::deviceOwner && canCheckPassword();
    const bool fingerprint = hasEnrolledFingers();
    // With no means left there is nothing to ask, so the answer is no and no prompt appears.
    if (!password && !fingerprint)
        co_return false;
    // No parent: a window closing under the prompt must not take it away while it is
    // awaited here.
    AuthenticationPrompt prompt(reason, password ? m_backends.passwordService : std::nullopt,
                                fingerprint ? newReader() : nullptr);
    prompt.open();
    // The prompt lives in the coroutine's frame, so it stays alive while this waits, and is
    // destroyed once the result has been read.
    const int result = co_await qCoro(&prompt, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

std::optional<std::string> DesktopAuthenticator::fingerprintState()
{
    const auto reader = newReader();
    if (!reader)
        return std::nullopt;
    // No value means the state is unknown, either without a bus or after a failed query. An empty
    // list is an answer and is passed on.
    auto fingers = reader->enrolledFingers();
    if (!fingers)
        return std::nullopt;
    return fingerprintEnrolmentState(std::move(*fingers));
}

} // namespace ovl
