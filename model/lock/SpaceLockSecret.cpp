// The secret side of a Space lock: normalising, hashing and checking a secret, the
// rules a new secret must pass, lock.json and the lock-state message. The runtime
// library repeats normalisation and derivation inside each copy through this code.

#include "model/lock/Base64.h"
#include "model/lock/Json.h"
#include "model/lock/SecureRandom.h"
#include "model/lock/Sha256.h"
#include "model/lock/SpaceLock.h"
#include "model/lock/UnicodeText.h"

#include <algorithm>
#include <iterator>

namespace ovl {

// Works on bytes and keeps ASCII digits only, so "12-34" becomes "1234". Digits of other scripts
// are dropped, since their UTF-8 bytes lie outside this range.
std::string SpaceLock::digitsOnly(std::string_view text)
{
    std::string digits;
    std::copy_if(text.begin(), text.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    return digits;
}

// False for empty text, so callers that need digits must check the length as well.
bool SpaceLock::containsNonDigit(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return c < '0' || c > '9'; });
}

// Gives the form of a secret that is hashed. Setting and checking must both use it with the same
// method, or a correct entry would derive another key. Passwords and patterns pass through
// unchanged.
std::string SpaceLock::normalizedSecret(std::string_view secret, Method method)
{
    switch (method) {
    case Method::TouchID:
    case Method::Pin:
        return digitsOnly(secret);
    case Method::Question: {
        std::string folded = unicode::fold(
            secret, {.caseInsensitive = true, .diacriticInsensitive = true, .widthInsensitive = true});
        // Words are joined by one space whatever whitespace parted them, so a tab between two
        // words counts the same as a space.
        std::string joined;
        for (const std::string& piece : unicode::splitAtWhitespace(folded)) {
            if (!joined.empty())
                joined += ' ';
            joined += piece;
        }
        return joined;
    }
    case Method::System:
    case Method::Passcode:
    case Method::Pattern:
        break;
    }
    return std::string(secret);
}

std::optional<SpaceLock::Key> SpaceLock::deriveKey(std::string_view normalizedSecret,
                                                   std::span<const std::uint8_t> salt, std::int64_t rounds)
{
    // Composed and decomposed spellings of a letter such as é look alike but differ in bytes.
    // Bringing both to NFC makes them derive the same key, whichever form the keyboard sends.
    const std::string password = unicode::nfc(normalizedSecret);
    Key key;
    if (!pbkdf2HmacSha256({reinterpret_cast<const std::uint8_t*>(password.data()), password.size()}, salt,
                          rounds, key))
        return std::nullopt;
    return key;
}

void SpaceLock::setSecret(std::string_view secret, Method chosenMethod,
                          const std::optional<std::string>& questionText)
{
    // Both steps that can throw LockSecretError come before the first member is written; moving an
    // assignment above them would leave a half-changed lock on failure.
    const std::string normalized = normalizedSecret(secret, chosenMethod);
    std::array<std::uint8_t, kSaltSize> salt;
    if (!fillSecureRandom(salt))
        throw LockSecretError("The system\u2019s random source failed, so the secret wasn\u2019t set.");
    const auto key = deriveKey(normalized, salt, kSecretIterations);
    if (!key)
        throw LockSecretError("The secret couldn\u2019t be hashed.");

    method = chosenMethod;
    // The round count is stored with the key because verify derives with the stored one. Secrets
    // set earlier therefore still open after kSecretIterations changes.
    passcode = Passcode{base64Encode(salt), base64Encode(*key), kSecretIterations};
    // Each case also clears what the previous method left behind, so a lock changed from a PIN to
    // a password keeps no PIN length. The length counts digits after normalising: "12 34" gives 4.
    switch (chosenMethod) {
    case Method::TouchID:
    case Method::Pin:
        pinLength = std::int64_t(normalized.size());
        question.reset();
        break;
    case Method::Question:
        pinLength.reset();
        question =
            questionText ? std::optional(unicode::trimWhitespaceAndNewlines(*questionText)) : std::nullopt;
        break;
    case Method::System:
    case Method::Passcode:
    case Method::Pattern:
        pinLength.reset();
        question.reset();
        break;
    }
    // Only ever switched on here; the other methods leave the flag as it was.
    if (chosenMethod == Method::TouchID)
        passcodeAllowsTouchID = true;
}

// Expects a secret already passed through normalizedSecret. A salt or hash that does not decode,
// or a round count deriveKey refuses, counts as a wrong secret rather than an error.
bool SpaceLock::verify(std::string_view normalizedSecret, const Passcode& passcode)
{
    const auto salt = base64Decode(passcode.salt);
    if (!salt)
        return false;
    const auto stored = base64Decode(passcode.hash);
    // The size check also keeps the comparison loop below within the stored bytes.
    if (!stored || stored->size() != kKeySize)
        return false;
    const auto derived = deriveKey(normalizedSecret, *salt, passcode.iterations);
    if (!derived)
        return false;
    // Constant time: every byte pair is looked at, whatever differs first.
    std::uint8_t difference = 0;
    for (std::size_t i = 0; i < kKeySize; ++i)
        difference |= std::uint8_t((*derived)[i] ^ (*stored)[i]);
    return difference == 0;
}

// Returns the message to show, or nothing when the secret is acceptable. It takes the secret as
// typed; setSecret does not call it, so the caller must check first.
std::optional<std::string> SpaceLock::validationMessage(std::string_view secret, Method method)
{
    switch (method) {
    case Method::System:
        return std::nullopt;
    case Method::TouchID:
    case Method::Pin: {
        // Tested before the lengths: once only ASCII digits are left, bytes and digits are the
        // same count. Empty text passes this test and fails the next.
        if (containsNonDigit(secret))
            return "A PIN is digits only.";
        if (secret.size() <= 3)
            return "Use at least 4 digits.";
        if (secret.size() >= 9)
            return "Use 8 digits at most.";
        const bool repeated =
            std::all_of(secret.begin(), secret.end(), [&](char c) { return c == secret[0]; });
        const std::string_view ascending = "0123456789", descending = "9876543210";
        // A run is refused wherever it starts, because it is then a piece of one of the two
        // strings: "3456" or "8765". Runs that wrap, such as "8901", are not found and pass.
        if (repeated || ascending.find(secret) != std::string_view::npos ||
            descending.find(secret) != std::string_view::npos)
            return "That PIN is too easy to guess.";
        return std::nullopt;
    }
    case Method::Passcode:
        // Counts characters as the user sees them, not bytes, so one accented letter or emoji is
        // not taken for several.
        if (unicode::graphemeCount(secret) <= 3)
            return "Use at least " + std::to_string(4) + " characters.";
        return std::nullopt;
    case Method::Pattern: {
        std::size_t pieces = 0, pieceLength = 0;
        // Runs one step past the end so that the last piece is closed like the others. "0-1-2-5"
        // has 4 pieces; empty ones do not count, so "0--1" has 2.
        for (std::size_t i = 0; i <= secret.size(); ++i) {
            if (i == secret.size() || secret[i] == '-') {
                pieces += pieceLength > 0 ? 1 : 0;
                pieceLength = 0;
            } else {
                ++pieceLength;
            }
        }
        if (pieces < 4)
            return "Join at least 4 dots.";
        return std::nullopt;
    }
    case Method::Question:
        // Measured on the normalised answer, the text that setSecret hashes, not on what was
        // typed.
        if (unicode::graphemeCount(normalizedSecret(secret, Method::Question)) < 2)
            return "That answer is too short.";
        return std::nullopt;
    }
    return std::nullopt;
}

std::string SpaceLock::lockFileData(const SpaceLock& lock)
{
    // Keys come out sorted because this object type keeps them sorted.
    nlohmann::json payload = nlohmann::json::object();
    const bool ownSecret = lock.usesOwnSecret();
    payload["enabled"] = lock.enabled;
    // Here -1 stands for no time limit, so the key is present either way, unlike in toJson, which
    // leaves it out.
    payload["afterMinutes"] = lock.afterMinutes.value_or(-1);
    payload["onSleep"] = lock.onSleep;
    payload["hideAlerts"] = lock.hideAlerts;
    // A lock without a usable secret of its own, such as a question with blank text, is written as
    // "system" and without any of the secret fields below.
    payload["method"] = ownSecret ? rawValue(lock.method) : rawValue(Method::System);
    if (ownSecret) {
        // The fingerprint method implies this even if the separate flag is off.
        const bool touchID = lock.method == Method::TouchID || lock.passcodeAllowsTouchID;
        payload["salt"] = lock.passcode->salt;
        payload["hash"] = lock.passcode->hash;
        payload["iterations"] = lock.passcode->iterations;
        payload["touchID"] = touchID;
        if ((lock.method == Method::TouchID || lock.method == Method::Pin) && lock.pinLength)
            payload["pinLength"] = *lock.pinLength;
        if (lock.method == Method::Question && lock.question)
            payload["question"] = *lock.question;
        if (touchID && lock.touchIDEpoch)
            payload["touchIDEpoch"] = *lock.touchIDEpoch;
    }
    // dump throws on text that is not valid UTF-8, which a stored question could contain; the
    // result is then empty.
    try {
        return payload.dump();
    } catch (const nlohmann::json::exception&) {
        return {};
    }
}

// Reads an id and a state parted by a bar, as lockStateMessage writes them. The state must match
// exactly, so "Locked" gives nothing.
std::optional<SpaceLock::LockStateReport> SpaceLock::parseLockState(std::string_view text)
{
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '|') {
            // Empty pieces are skipped, so extra bars do no harm: "|id||locked|" still yields two
            // pieces. The loop goes one past the end to close the last one.
            if (i > start)
                pieces.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (pieces.size() != 2)
        return std::nullopt;
    const auto id = Uuid::parse(pieces[0]);
    if (!id)
        return std::nullopt;
    if (pieces[1] == "locked")
        return LockStateReport{*id, true};
    if (pieces[1] == "unlocked")
        return LockStateReport{*id, false};
    return std::nullopt;
}

// The words after the bar must stay the same as those parseLockState compares with.
std::string SpaceLock::lockStateMessage(const Uuid& spaceID, bool locked)
{
    return spaceID.toString() + (locked ? "|locked" : "|unlocked");
}

} // namespace ovl
