/*
 * Turns the parsed lock.json into a LockConfig and builds the cover's wording and the lock message
 * strings. lockConfigFrom pulls each value through small typed readers, which treat a null
 * pointer, a non-object and a missing key alike, so null settings give the plain defaults. The
 * wording functions take the method from that config. Nothing here keeps state between calls.
 */
#include "LockRules.h"

#include "LockSettings.h"

#include "model/lock/Base64.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ovl::shim {

namespace {

// The result points into the caller's JSON, so it is good only while that object lives unchanged.
const nlohmann::json* member(const nlohmann::json* settings, const char* key)
{
    if (!settings || !settings->is_object())
        return nullptr;
    auto found = settings->find(key);
    return found == settings->end() ? nullptr : &*found;
}

// A value that is present but has no Boolean reading, such as null or an array, gets the default
// just like a missing key.
bool boolean(const nlohmann::json* settings, const char* key, bool defaultValue)
{
    const nlohmann::json* value = member(settings, key);
    return value ? booleanReading(*value).value_or(defaultValue) : defaultValue;
}

// No conversion is made: a number under the key counts as no text.
const std::string* text(const nlohmann::json* settings, const char* key)
{
    const nlohmann::json* value = member(settings, key);
    return value && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

// A number, or a text whose leading part reads as one (as property-list readers take it).
std::optional<double> numeric(const nlohmann::json* settings, const char* key)
{
    const nlohmann::json* value = member(settings, key);
    if (!value)
        return std::nullopt;
    // JSON Booleans are not numbers to is_number, so without this step true would count as absent.
    if (value->is_boolean())
        return value->get<bool>() ? 1.0 : 0.0;
    if (value->is_number())
        return value->get<double>();
    if (value->is_string()) {
        const std::string& s = value->get_ref<const std::string&>();
        char* end = nullptr;
        const double number = std::strtod(s.c_str(), &end);
        // "10 min" gives 10, while "soon" gives 0 rather than nothing, so the caller's default is
        // not used for it.
        return end == s.c_str() ? 0.0 : number;
    }
    return std::nullopt;
}

// All or nothing: one missing or out-of-range part leaves no passcode at all.
std::optional<LockPasscode> passcodeFrom(const nlohmann::json* settings)
{
    const std::string* salt = text(settings, "salt");
    const std::string* hash = text(settings, "hash");
    const nlohmann::json* iterations = member(settings, "iterations");
    if (!salt || !hash || !iterations || !iterations->is_number())
        return std::nullopt;
    const double rounds = iterations->get<double>();
    // Written as a negated comparison so that NaN fails too. The upper bound keeps the cast to 32
    // bits below in range.
    if (!(rounds >= 10000) || rounds > double(std::numeric_limits<std::uint32_t>::max()))
        return std::nullopt;
    auto saltBytes = base64Decode(*salt);
    auto hashBytes = base64Decode(*hash);
    // The copy into the fixed 32-byte array relies on this exact size check.
    if (!saltBytes || saltBytes->size() < 8 || !hashBytes || hashBytes->size() != 32)
        return std::nullopt;
    LockPasscode passcode;
    passcode.salt = std::move(*saltBytes);
    std::copy(hashBytes->begin(), hashBytes->end(), passcode.hash.begin());
    passcode.iterations = std::uint32_t(rounds);
    return passcode;
}

} // namespace

LockConfig lockConfigFrom(const nlohmann::json* settings)
{
    LockConfig config;
    config.enabled = boolean(settings, "enabled", false);
    const std::string* method = text(settings, "method");
    const std::string* hash = text(settings, "hash");
    // Only the presence of hash text is checked here, not its content. With method "pin" and hash
    // "abc" the method is set while passcode stays empty, so a set method doesn't imply a usable
    // passcode.
    if (method && hash && !hash->empty() &&
        (*method == "touchID" || *method == "pin" || *method == "passcode" || *method == "pattern" ||
         *method == "question"))
        config.method = *method;
    config.passcode = passcodeFrom(settings);
    config.touchID = boolean(settings, "touchID", false);
    if (const std::string* epoch = text(settings, "touchIDEpoch"); epoch && !epoch->empty())
        config.touchIDEpoch = *epoch;
    // A text such as "inf" reads as infinity, which has no integer value, so it becomes 0.
    // Fractions are cut: 4.9 gives 4.
    if (auto length = numeric(settings, "pinLength"))
        config.pinLength = std::isfinite(*length) ? (long long)*length : 0;
    if (const std::string* question = text(settings, "question"))
        config.question = *question;
    config.onSleep = boolean(settings, "onSleep", true);
    config.hideAlerts = boolean(settings, "hideAlerts", true);
    config.afterMinutes = numeric(settings, "afterMinutes").value_or(5);
    return config;
}

// An empty optional equals none of these texts, so no method ends at "password", as "passcode"
// does.
std::string secretName(const std::optional<std::string>& method)
{
    if (method == "touchID")
        return "backup PIN";
    if (method == "pin")
        return "PIN";
    if (method == "pattern")
        return "pattern";
    if (method == "question")
        return "answer";
    return "password";
}

std::string coverHint(const std::optional<std::string>& method, bool touchIDReady, bool fingerprintsChanged)
{
    std::string hint;
    // Must come first, since the later branches dereference method. Here touchIDReady makes no
    // difference.
    if (!method)
        hint = "Use your fingerprint or your login password to see this Space.";
    else if (*method == "touchID")
        hint = touchIDReady ? "Use your fingerprint to see this Space."
                            : "Enter its backup PIN to see this Space.";
    else if (*method == "pattern")
        hint = touchIDReady ? "Draw this Space\u2019s pattern, or use your fingerprint."
                            : "Draw this Space\u2019s pattern to see it.";
    else if (*method == "question")
        hint = touchIDReady ? "Answer its question, or use your fingerprint."
                            : "Answer its question to see this Space.";
    else
        hint = "Enter this Space\u2019s " + secretName(method) +
               (touchIDReady ? ", or use your fingerprint." : " to see it.");
    if (fingerprintsChanged)
        hint += " Fingerprints on this computer changed, so they\u2019re off for it until you allow them in "
                "Ombrivel.";
    return hint;
}

std::string secretPlaceholder(const std::optional<std::string>& method)
{
    if (method == "touchID")
        return "Backup PIN";
    if (method == "pin")
        return "PIN";
    if (method == "question")
        return "Answer";
    return "Password";
}

// A PIN of length 4 with fingerprints allowed and no question gives "pin||1|4". Fields left out,
// such as afterMinutes, can change without changing the signature.
std::string coverSignature(const LockConfig& config)
{
    return config.method.value_or("system") + "|" + config.question + "|" +
           (config.allowsTouchID() ? "1" : "0") + "|" + std::to_string(config.pinLength);
}

std::string wrongSecretText(std::string_view name, double secondsLeft)
{
    if (secondsLeft > 0) {
        char buffer[256];
        // Rounded up so that a wait still running never shows as 0: 0.2 seconds left reads as 1. A
        // very long name is cut to fit the buffer.
        std::snprintf(buffer, sizeof buffer, "Wrong %s. Try again in %.0f seconds.",
                      std::string(name).c_str(), std::ceil(secondsLeft));
        return buffer;
    }
    return "Wrong " + std::string(name) + ". Try again.";
}

std::string lockStateObject(std::string_view spaceID, bool locked)
{
    return std::string(spaceID) + (locked ? "|locked" : "|unlocked");
}

bool lockNowNamesSpace(std::string_view object, std::string_view spaceID)
{
    // This word is matched exactly; only the id comparison below ignores case.
    if (object == "all")
        return true;
    // The equal sizes keep std::equal from reading past the end of spaceID, and the empty check
    // stops an empty object from matching an empty id.
    if (spaceID.empty() || object.size() != spaceID.size())
        return false;
    return std::equal(object.begin(), object.end(), spaceID.begin(), [](char a, char b) {
        // Folds ASCII letters only, so the result doesn't depend on the process's locale.
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

} // namespace ovl::shim
