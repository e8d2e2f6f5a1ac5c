#include "ui/foundation/SystemAuthenticator.h"

#include "ui/foundation/DesktopAuthenticator.h"

namespace ovl {

SystemAuthenticator::~SystemAuthenticator() = default;

SystemAuthenticator& SystemAuthenticator::system()
{
    // Kept to the very end of the process: its bus connection must not be torn down
    // after the application object.
    static auto* authenticator = new DesktopAuthenticator(DesktopAuthenticator::systemBackends());
    return *authenticator;
}

QCoro::Task<bool> authenticate(AuthenticationPolicy policy, QString reason)
{
    co_return co_await SystemAuthenticator::system().authenticate(policy, std::move(reason));
}

} // namespace ovl
