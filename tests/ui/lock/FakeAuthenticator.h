#pragma once

#include "ui/foundation/SystemAuthenticator.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ovl::test {

// Stands in for the system's confirmation of the user: this machine has neither a
// fingerprint reader nor a password prompt a test could answer. It notes every prompt
// and answers as told.
class FakeAuthenticator : public SystemAuthenticator {
public:
    bool biometricsAvailable = false;
    bool confirms = false;
    std::optional<std::string> fingers;
    std::vector<std::pair<AuthenticationPolicy, QString>> prompts;

    bool canEvaluate(AuthenticationPolicy policy) override
    {
        return policy == AuthenticationPolicy::deviceOwner || biometricsAvailable;
    }
    QCoro::Task<bool> authenticate(AuthenticationPolicy policy, QString reason) override
    {
        prompts.emplace_back(policy, reason);
        co_return confirms&& canEvaluate(policy);
    }
    std::optional<std::string> fingerprintState() override
    {
        return biometricsAvailable ? fingers : std::nullopt;
    }
};

} // namespace ovl::test
