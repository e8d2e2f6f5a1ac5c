/*
 * Keeps the copy's lock as a state machine around gLocked, with the file's own flags for a running
 * check, the time of losing focus and the prompt already shown. watch() claims the start once,
 * then has the library's loop start the buses, the window watch and a repeating tick(). lockNow()
 * and unlockNow() make the two transitions and report them on the bus. promptUnlock() asks the
 * system, while tryPasscode() derives a key on a thread of its own and posts the verdict back to
 * checked(). Both reach unlockNow() on success, and gAuthenticating turns away a second attempt
 * meanwhile.
 */
#include "LockState.h"

#include "CopyDefaults.h"
#include "LockBus.h"
#include "LockCover.h"
#include "LockRules.h"
#include "LockSettings.h"
#include "ShimLoop.h"
#include "ShimState.h"
#include "SystemAuthentication.h"
#include "WindowWatch.h"

#include "model/lock/SpaceLock.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace ovl::shim::Lock {

namespace {

// Library thread only.
bool gAuthenticating = false;
double gResignedAt = 0; // seconds of the monotonic clock; 0 while active
// Limits the automatic prompt to one per activation: set when a prompt is scheduled, cleared when
// the app loses focus or a new lock begins.
bool gPromptedThisActivation = false;

// Claimed by the first caller of watch(). Read before it is claimed, as every X event
// the app reads passes there.
constinit std::atomic<bool> gWatching{false};

constexpr auto kTimerPeriod = std::chrono::seconds(1);

LockConfig config()
{
    const auto settings = OVLLockSettings();
    return lockConfigFrom(settings.get());
}

// Times the absence of the user; setting the computer's clock does not change the result.
double monotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Wall-clock seconds, the scale in which checked() stores the retry time.
double unixNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double secondsUntilRetry()
{
    // A retry time already past counts as no wait: a retry at 1000 gives 30 at 970 and 0 at 1010.
    const double left = CopyDefaults::lockRetryAt() - unixNow();
    return left > 0 ? left : 0;
}

void clearFailures()
{
    // A failure to clear the count is swallowed, so that the unlockNow() that follows a correct
    // answer still runs.
    try {
        CopyDefaults::clearLockFailures();
    } catch (...) {
    }
}

void postLockState()
{
    if (gSpaceID.empty())
        return;
    LockBus::postLockState(lockStateObject(gSpaceID, gLocked.load()));
}

// Equal in time that does not depend on where the bytes differ.
bool sameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t size)
{
    // Differing bits gather here through the whole loop: 0x0F against 0x0D leaves 0x02 set.
    // Volatile keeps the compiler from leaving early once the result is certain.
    volatile std::uint8_t difference = 0;
    for (std::size_t i = 0; i < size; ++i)
        difference = std::uint8_t(difference | (a[i] ^ b[i]));
    return difference == 0;
}

void wipe(std::string& text)
{
    // clear() alone would leave the characters in memory, so they are overwritten first, with a
    // call the compiler may not remove.
    if (!text.empty())
        explicit_bzero(text.data(), text.size());
    text.clear();
}

// Off the library's thread: the key derivation of the typed secret against lock.json.
bool check(std::string typed, const std::optional<std::string>& method)
{
    const auto settings = OVLLockSettings();
    const LockConfig current = lockConfigFrom(settings.get());
    bool matches = false;
    if (current.passcode && method) {
        // A method name that is not recognised is normalised as a passcode.
        const auto kind = SpaceLock::methodFromRawValue(*method).value_or(SpaceLock::Method::Passcode);
        std::string normalized = SpaceLock::normalizedSecret(typed, kind);
        // When no key can be derived, matches stays false and the try counts as a wrong secret.
        if (auto key = SpaceLock::deriveKey(normalized, current.passcode->salt, current.passcode->iterations))
            matches = sameBytes(key->data(), current.passcode->hash.data(), key->size());
        wipe(normalized);
    }
    wipe(typed);
    return matches;
}

void checked(bool success, const std::string& name)
{
    gAuthenticating = false;
    LockCover::setPasscodeEnabled(true);
    if (success) {
        clearFailures();
        unlockNow();
        return;
    }
    try {
        // The delay follows from the count before this failure, and the stored count is one
        // higher: with 4 stored, retryDelayAfter(4) is asked and 5 is written.
        const long long before = CopyDefaults::lockFailures();
        const double wait = retryDelayAfter(before);
        std::optional<double> retryAt;
        if (wait > 0)
            retryAt = unixNow() + wait;
        CopyDefaults::setLockFailures(before + 1, retryAt);
    } catch (...) {
    }
    // The wait is read back after the store above, so the text names the delay this failure has
    // just caused.
    LockCover::setStatus(wrongSecretText(name, secondsUntilRetry()));
    WindowWatch::redrawCovers();
}

// Covers every window of the locked copy; one that can no longer be covered ends.
void coverWindows()
{
    if (!WindowWatch::coverAll())
        coverLost();
}

void tick()
{
    // Scheduled again before any work, so that the early returns below do not stop the timer.
    ShimLoop::after(kTimerPeriod, tick);
    if (gLocked.load()) {
        coverWindows();
        return;
    }
    if (gResignedAt <= 0 || WindowWatch::appIsActive())
        return;
    const LockConfig current = config();
    // Only positive delays are handled here, as activeChanged() locks at once for 0. With 5
    // minutes the lock falls on the first tick at least 300 seconds after focus was lost.
    if (current.enabled && current.afterMinutes > 0 &&
        monotonicNow() - gResignedAt >= current.afterMinutes * 60)
        lockNow();
}

} // namespace

void start()
{
    if (gLocked.load())
        watch();
}

void watch()
{
    // The plain load keeps repeated calls cheap; the exchange then lets a single thread through
    // when several arrive together.
    if (gWatching.load(std::memory_order_acquire) || gWatching.exchange(true))
        return;
    const bool locked = gLocked.load();
    // A locked copy that cannot be covered does not run.
    if (!WindowWatch::connect() && locked)
        _exit(1);
    if (!ShimLoop::start()) {
        if (locked)
            _exit(1);
        return;
    }
    // Posted, since the state behind these calls belongs to the library's thread and watch() may
    // run on another.
    ShimLoop::post([] {
        // The buses first: covers drawn for the first windows ask the fingerprint reader.
        LockBus::start();
        WindowWatch::begin();
        ShimLoop::after(kTimerPeriod, tick);
    });
}

void coverLost()
{
    if (gLocked.load())
        _exit(1);
}

void didFinishLaunching()
{
    if (gLocked.load()) {
        coverWindows();
        postLockState();
    }
    if (WindowWatch::appIsActive() && gLocked.load()) {
        // Set before the delay runs, so that an activation arriving within the 400 milliseconds
        // does not schedule a second prompt.
        gPromptedThisActivation = true;
        ShimLoop::after(std::chrono::milliseconds(400), promptUnlock);
    }
}

void activeChanged(bool active)
{
    if (active) {
        if (gLocked.load() && !gPromptedThisActivation) {
            gPromptedThisActivation = true;
            ShimLoop::after(std::chrono::milliseconds(250), promptUnlock);
        }
        gResignedAt = 0;
        return;
    }
    gPromptedThisActivation = false;
    gResignedAt = monotonicNow();
    if (!gLocked.load()) {
        const LockConfig current = config();
        if (current.enabled && current.afterMinutes == 0)
            lockNow();
    }
}

void lockNow()
{
    if (gLocked.load() || !config().enabled)
        return;
    // Set before the windows are covered: coverLost() ends the process only when it finds the copy
    // locked.
    gLocked.store(true);
    gPromptedThisActivation = false;
    LockCover::reset();
    coverWindows();
    LockCover::setStatus(std::nullopt);
    postLockState();
}

void unlockNow()
{
    if (!gLocked.load())
        return;
    gLocked.store(false);
    LockCover::reset();
    WindowWatch::removeCovers();
    // Unlocking in the background starts the time away afresh; with the old time kept, the next
    // tick could lock again at once.
    gResignedAt = WindowWatch::appIsActive() ? 0 : monotonicNow();
    postLockState();
}

void promptUnlock()
{
    if (!gLocked.load() || gAuthenticating)
        return;
    const LockConfig current = config();
    // With a secret set, the system is asked only for a fingerprint; without one, it is the sole
    // way to unlock and is asked directly.
    if (current.method) {
        // Fingerprints are offered only where a reader and trusted fingers are found.
        if (!current.allowsTouchID() || !SystemAuthentication::fingerprintsTrusted(current)) {
            LockCover::showSecretEntry();
            WindowWatch::redrawCovers();
            return;
        }
    }
    if (isSwitchOn(getenv("OVL_LOCK_NO_PROMPT")))
        return;
    LockCover::setStatus(std::nullopt);
    if (!SystemAuthentication::begin(current, [](SystemAuthentication::Outcome outcome) {
            gAuthenticating = false;
            // Read again, as the settings may have changed while the system's prompt was open.
            const LockConfig now = config();
            switch (outcome) {
            case SystemAuthentication::Outcome::Success:
                clearFailures();
                unlockNow();
                return;
            case SystemAuthentication::Outcome::Cancelled:
                if (now.method)
                    LockCover::showSecretEntry();
                break;
            case SystemAuthentication::Outcome::Failed:
                if (now.method)
                    LockCover::showSecretEntry();
                else
                    LockCover::setStatus("That didn\u2019t work. Try again.");
                break;
            }
            WindowWatch::redrawCovers();
        })) {
        if (current.method)
            LockCover::showSecretEntry();
        else
            LockCover::setStatus("This computer can\u2019t check your fingerprint or password right now.");
        WindowWatch::redrawCovers();
        return;
    }
    gAuthenticating = true;
    WindowWatch::redrawCovers();
}

void tryPasscode(std::string& typed)
{
    const LockConfig current = config();
    // A refused secret is wiped as well, so no early return leaves typed text behind.
    if (!gLocked.load() || gAuthenticating || !current.method) {
        wipe(typed);
        return;
    }
    if (const double wait = secondsUntilRetry(); wait > 0) {
        wipe(typed);
        LockCover::setStatus(tooManyTriesText(wait));
        WindowWatch::redrawCovers();
        return;
    }
    if (typed.empty())
        return;
    // Taken out first: disabling the fields empties them, and `typed` may be one.
    std::string secret;
    secret.swap(typed);
    gAuthenticating = true;
    LockCover::setPasscodeEnabled(false);
    WindowWatch::redrawCovers();
    const std::string name = secretName(current.method);
    try {
        std::thread([secret = std::move(secret), method = current.method, name]() mutable {
            bool success = false;
            // An exception that left the thread's function would end the process; caught here, it
            // leaves success false.
            try {
                success = check(std::move(secret), method);
            } catch (...) {
            }
            wipe(secret);
            // Sent back to the loop because checked() changes state and covers that belong to the
            // library's thread.
            ShimLoop::post([success, name] { checked(success, name); });
        }).detach();
    } catch (...) {
        // Without a thread nothing would be posted, so checked() runs here to clear
        // gAuthenticating and enable the fields again.
        checked(false, name);
    }
}

void lockNowMessage(std::string_view object)
{
    if (lockNowNamesSpace(object, gSpaceID))
        lockNow();
}

void lockQueryMessage()
{
    // An open copy answers only when its lock is enabled.
    if (gLocked.load() || config().enabled)
        postLockState();
}

void screenLocked()
{
    if (config().onSleep)
        lockNow();
}

} // namespace ovl::shim::Lock
