#pragma once

#include "model/lock/JsonFwd.h"
#include "model/lock/Uuid.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// Setting a secret failed: the random source or the key derivation gave nothing.
class LockSecretError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The lock of a Space: how its copy covers its windows and how the user opens it.
// Plain value; the copy reads it through lock.json (lockFileData).
struct SpaceLock {
    enum class Method { System, TouchID, Pin, Passcode, Pattern, Question };
    static constexpr std::array<Method, 6> kAllMethods = {
        Method::System, Method::TouchID, Method::Pin, Method::Passcode, Method::Pattern, Method::Question};
    static std::string_view rawValue(Method method);
    static std::optional<Method> methodFromRawValue(std::string_view text);

    // The stored own secret: Base64 salt, Base64 derived key and the round count.
    struct Passcode {
        std::string salt;
        std::string hash;
        std::int64_t iterations = 0;

        bool operator==(const Passcode&) const = default;
        Json toJson() const;
        static Passcode fromJson(const Json& value, const CodingPath& path = {});
    };

    struct TimingChoice {
        std::optional<std::int64_t> minutes;
        std::string_view label;
    };

    static constexpr std::int64_t kSecretIterations = 210000;
    static constexpr std::size_t kSaltSize = 16;
    static constexpr std::size_t kKeySize = 32;
    using Key = std::array<std::uint8_t, kKeySize>;

    // A new lock has these values; a decoded one differs only in afterMinutes,
    // which is none when its key is absent ("Only when you lock it").
    bool enabled = true;
    Method method = Method::System;
    std::optional<Passcode> passcode;
    bool passcodeAllowsTouchID = false;
    std::optional<std::string> question;
    std::optional<std::int64_t> pinLength;
    std::optional<std::string> touchIDEpoch;
    std::optional<std::int64_t> afterMinutes = 5;
    bool onSleep = true;
    bool hideAlerts = true;

    bool operator==(const SpaceLock&) const = default;

    Json toJson() const;
    static SpaceLock fromJson(const Json& value, const CodingPath& path = {});

    bool usesOwnSecret() const;
    std::string summary() const;
    std::string timingLabel() const;
    static std::span<const TimingChoice> timingChoices();

    // Secrets.
    static std::string normalizedSecret(std::string_view secret, Method method);
    static std::string digitsOnly(std::string_view text);
    static bool containsNonDigit(std::string_view text);
    // The 32-byte key of a normalised secret, or nothing when the round count is
    // below 1 or beyond 32 bits (no key can be derived then).
    static std::optional<Key> deriveKey(std::string_view normalizedSecret, std::span<const std::uint8_t> salt,
                                        std::int64_t rounds);
    // Throws LockSecretError when no salt or key can be made; the lock is then unchanged.
    void setSecret(std::string_view secret, Method chosenMethod,
                   const std::optional<std::string>& questionText);
    static bool verify(std::string_view normalizedSecret, const Passcode& passcode);
    static std::optional<std::string> validationMessage(std::string_view secret, Method method);

    // The content of lock.json for the copy; empty when it cannot be serialised.
    static std::string lockFileData(const SpaceLock& lock);

    struct LockStateReport {
        Uuid spaceID;
        bool locked = false;
        bool operator==(const LockStateReport&) const = default;
    };
    static std::optional<LockStateReport> parseLockState(std::string_view text);
    static std::string lockStateMessage(const Uuid& spaceID, bool locked);

    static constexpr std::string_view kLockNowNotification = "com.quillfen.Ombrivel.lockNow";
    static constexpr std::string_view kLockQueryNotification = "com.quillfen.Ombrivel.lockQuery";
    static constexpr std::string_view kLockStateNotification = "com.quillfen.Ombrivel.lockState";
};

std::size_t hashValue(const SpaceLock::Passcode& passcode);
std::size_t hashValue(const SpaceLock& lock);

} // namespace ovl

template <> struct std::hash<ovl::SpaceLock> {
    std::size_t operator()(const ovl::SpaceLock& lock) const noexcept { return ovl::hashValue(lock); }
};
template <> struct std::hash<ovl::SpaceLock::Passcode> {
    std::size_t operator()(const ovl::SpaceLock::Passcode& p) const noexcept { return ovl::hashValue(p); }
};
