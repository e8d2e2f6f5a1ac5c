#pragma once

// The lock's rules inside the copy that need no window and no clock: how lock.json is
// read, which words and hints the cover shows for a method, how long a wrong secret
// makes the next one wait, and how a drag over the pattern pad becomes a code.

#include "model/lock/LockAttempts.h"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::shim {

// The stored own secret, usable only when all three parts are in bounds.
struct LockPasscode {
    std::vector<std::uint8_t> salt;    // at least 8 bytes
    std::array<std::uint8_t, 32> hash; // exactly 32 bytes
    std::uint32_t iterations = 0;      // at least 10000
};

// lock.json as the copy reads each key; absent or unaccepted values take the defaults.
struct LockConfig {
    bool enabled = false;
    // "touchID", "pin", "passcode", "pattern" or "question", only while "hash" is
    // non-empty text; nothing means system authentication alone unlocks.
    std::optional<std::string> method;
    std::optional<LockPasscode> passcode;
    bool touchID = false;
    std::optional<std::string> touchIDEpoch;
    long long pinLength = 0;
    std::string question;
    bool onSleep = true;
    bool hideAlerts = true;
    double afterMinutes = 5;

    bool usesDigits() const { return method == "pin" || method == "touchID"; }
    bool allowsTouchID() const { return method && (*method == "touchID" || touchID); }
};

LockConfig lockConfigFrom(const nlohmann::json* settings);

// The word for the secret in messages: "backup PIN", "PIN", "pattern", "answer", "password".
std::string secretName(const std::optional<std::string>& method);
// The hint under the cover's title.
std::string coverHint(const std::optional<std::string>& method, bool touchIDReady, bool fingerprintsChanged);
// The placeholder of the secret field: "Backup PIN", "PIN", "Answer", "Password".
std::string secretPlaceholder(const std::optional<std::string>& method);
// What the cover is built for; covers are rebuilt when it changes.
std::string coverSignature(const LockConfig& config);

std::string wrongSecretText(std::string_view secretName, double secondsLeft);

// "<space id>|locked" or "<space id>|unlocked".
std::string lockStateObject(std::string_view spaceID, bool locked);
// A lock-now message for this Space: "all", or the Space's id in any case.
bool lockNowNamesSpace(std::string_view object, std::string_view spaceID);

// Shared with Ombrivel, which must form the same pattern text and waits.
using ovl::PatternPath;
using ovl::retryDelayAfter;
using ovl::tooManyTriesText;

} // namespace ovl::shim
