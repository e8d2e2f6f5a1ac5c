/*
 * Answers lock sheet requests in tests without showing a sheet: an unlock check or a setup request
 * is recorded and then answered from fields the test has filled in beforehand. Making a lock and
 * reading the fingerprint epoch go to a real LockSheet built on the same fake authenticator.
 */
#pragma once

#include "FakeAuthenticator.h"

#include "ui/actions/LockSheets.h"
#include "ui/lock/LockSheet.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ovl::test {

// The lock sheets as a user would answer them: each unlock check and setup sheet is
// noted, and answered from the script. Locks are made by the real lock sheet.
class ScriptedLockSheets : public LockSheets {
public:
    struct Unlock {
        Space space;
        std::string reason;
    };
    struct SetUp {
        SpaceLock::Method initial;
        bool fixed;
    };
    explicit ScriptedLockSheets(FakeAuthenticator& auth, UnlockAttempts& attempts)
        : m_auth(auth), m_real(auth, attempts, [] { return nullptr; })
    {
    }

    bool unlocks = false;
    std::deque<std::optional<LockSetupResult>> results;
    std::vector<Unlock> unlocked;
    std::vector<SetUp> setUps;

    QCoro::Task<bool> unlock(Space space, std::string reason) override
    {
        unlocked.push_back({space, reason});
        // A Space with no lock, or with its lock disabled, passes whatever `unlocks` says. An
        // enabled lock is refused until the test sets `unlocks` to true.
        co_return !space.lock || !space.lock->enabled || unlocks;
    }
    QCoro::Task<std::optional<LockSetupResult>> setUp(Space, SpaceLock::Method initial,
                                                      bool fixedMethod) override
    {
        setUps.push_back({initial, fixedMethod});
        // Stays nullopt once the queue is used up, the same answer as a nullopt queued on purpose.
        std::optional<LockSetupResult> result;
        if (!results.empty()) {
            result = std::move(results.front());
            results.pop_front();
        }
        co_return result;
    }
    QCoro::Task<SpaceLock> makeLock(LockSetupResult result, SpaceLock base) override
    {
        co_return co_await m_real.makeLock(std::move(result), std::move(base));
    }
    std::optional<std::string> currentFingerprintEpoch() override { return m_real.currentFingerprintEpoch(); }
    SystemAuthenticator& authenticator() override { return m_auth; }

private:
    // Held by reference, so the authenticator must outlive this object.
    FakeAuthenticator& m_auth;
    LockSheet m_real;
};

} // namespace ovl::test
