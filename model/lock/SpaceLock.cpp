/*
 * Converts a Space lock to and from JSON, words its settings for the user and hashes it.
 * usesOwnSecret decides whether the chosen method counts at all; when it says no, summary falls
 * back to the system wording. The method names and the timing choices sit in two tables that the
 * conversions and labels look up. toJson, fromJson and hashValue handle the same set of fields, so
 * a new field belongs in all three.
 */
#include "model/lock/SpaceLock.h"

#include "model/lock/Hashing.h"
#include "model/lock/Json.h"
#include "model/lock/RawValue.h"
#include "model/lock/UnicodeText.h"

namespace ovl {

namespace {
// rawValue indexes this by the enum's number, so the order must follow the declaration of Method.
// toJson stores these texts, so changing one affects saved records.
constexpr std::array<std::string_view, 6> kMethodTexts = {"system",   "touchID", "pin",
                                                          "passcode", "pattern", "question"};
} // namespace

std::string_view SpaceLock::rawValue(Method method)
{
    return kMethodTexts[std::size_t(method)];
}

std::optional<SpaceLock::Method> SpaceLock::methodFromRawValue(std::string_view text)
{
    return enumFromRawValue<Method>(kMethodTexts, text);
}

Json SpaceLock::Passcode::toJson() const
{
    Json out = Json::object();
    out["salt"] = salt;
    out["hash"] = hash;
    out["iterations"] = iterations;
    return out;
}

SpaceLock::Passcode SpaceLock::Passcode::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "Passcode");
    Passcode passcode;
    passcode.salt = reader.text("salt");
    passcode.hash = reader.text("hash");
    passcode.iterations = reader.integer("iterations");
    return passcode;
}

Json SpaceLock::toJson() const
{
    Json out = Json::object();
    out["enabled"] = enabled;
    out["method"] = rawValue(method);
    // Optional fields are left out when they hold nothing, rather than written as null.
    if (passcode)
        out["passcode"] = passcode->toJson();
    out["passcodeAllowsTouchID"] = passcodeAllowsTouchID;
    if (question)
        out["question"] = *question;
    if (pinLength)
        out["pinLength"] = *pinLength;
    if (touchIDEpoch)
        out["touchIDEpoch"] = *touchIDEpoch;
    if (afterMinutes)
        out["afterMinutes"] = *afterMinutes;
    out["onSleep"] = onSleep;
    out["hideAlerts"] = hideAlerts;
    return out;
}

SpaceLock SpaceLock::fromJson(const Json& value, const CodingPath& path)
{
    JsonObjectReader reader(value, path, "SpaceLock");
    SpaceLock lock;
    lock.enabled = reader.optionalBoolean("enabled").value_or(true);
    if (const Json* method = reader.find("method"))
        lock.method = decodeRawValue<Method>(*method, reader.pathTo("method"), kMethodTexts, "Method");
    if (const Json* passcode = reader.find("passcode"))
        lock.passcode = Passcode::fromJson(*passcode, reader.pathTo("passcode"));
    lock.passcodeAllowsTouchID = reader.optionalBoolean("passcodeAllowsTouchID").value_or(false);
    lock.question = reader.optionalText("question");
    lock.pinLength = reader.optionalInteger("pinLength");
    lock.touchIDEpoch = reader.optionalText("touchIDEpoch");
    // Assigned even when the key is missing, which replaces the default of 5 with none. Keeping
    // the default would turn a lock closed only by hand into a five-minute one after saving and
    // loading.
    lock.afterMinutes = reader.optionalInteger("afterMinutes");
    lock.onSleep = reader.optionalBoolean("onSleep").value_or(true);
    lock.hideAlerts = reader.optionalBoolean("hideAlerts").value_or(true);
    return lock;
}

// A method other than System is not enough: without a stored passcode there is nothing to check
// against, and a security question also needs text that is not just whitespace.
bool SpaceLock::usesOwnSecret() const
{
    if (method == Method::System || !passcode)
        return false;
    if (method == Method::Question)
        return question && !unicode::trimWhitespaceAndNewlines(*question).empty();
    return true;
}

std::string SpaceLock::summary() const
{
    if (!usesOwnSecret())
        return "Fingerprint or login password";
    std::string text;
    switch (method) {
    case Method::TouchID:
        // Returns at once, so the fingerprint suffix below is not added to a text that already
        // names it.
        return "Fingerprint only (backup PIN)";
    case Method::Pin:
        text = "PIN";
        break;
    case Method::Passcode:
        text = "Password";
        break;
    case Method::Pattern:
        text = "Pattern";
        break;
    case Method::Question:
        text = "Security question";
        break;
    case Method::System:
        break;
    }
    if (passcodeAllowsTouchID)
        text += " or fingerprint";
    return text;
}

namespace {
constexpr std::array<SpaceLock::TimingChoice, 6> kTimings = {{
    {0, "As soon as you switch away"},
    {1, "After 1 minute away"},
    {5, "After 5 minutes away"},
    {15, "After 15 minutes away"},
    {60, "After 1 hour away"},
    {std::nullopt, "Only when you lock it"},
}};
} // namespace

std::span<const SpaceLock::TimingChoice> SpaceLock::timingChoices()
{
    return kTimings;
}

std::string SpaceLock::timingLabel() const
{
    // None equals none in this comparison, so a lock without minutes matches the last choice and
    // the dereference below only meets a real number. A value outside the table, such as 10, reads
    // "After 10 minutes away".
    for (const TimingChoice& choice : timingChoices())
        if (choice.minutes == afterMinutes)
            return std::string(choice.label);
    return "After " + std::to_string(*afterMinutes) + " minutes away";
}

std::size_t hashValue(const SpaceLock::Passcode& passcode)
{
    return Hasher().add(passcode.salt).add(passcode.hash).add(passcode.iterations).value();
}

std::size_t hashValue(const SpaceLock& lock)
{
    // Only fields that operator== compares go in, as equal locks must hash alike.
    return Hasher()
        .add(lock.enabled)
        .add(SpaceLock::rawValue(lock.method))
        .addOptional(lock.passcode)
        .add(lock.passcodeAllowsTouchID)
        .addOptional(lock.question)
        .addOptional(lock.pinLength)
        .addOptional(lock.touchIDEpoch)
        .addOptional(lock.afterMinutes)
        .add(lock.onSleep)
        .add(lock.hideAlerts)
        .value();
}

} // namespace ovl
