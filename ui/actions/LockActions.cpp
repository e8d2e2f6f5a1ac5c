/*
 * Carries out the changes to a Space's lock. The actions follow one path: fetch the stored Space,
 * check that the change applies, have the user prove the right to it where that is needed, then
 * hand a complete SpaceLock to setLock. They work on copies across each wait, because the Space
 * can change or vanish while a sheet is open; several therefore look at the stored lock again just
 * before writing. Without lock sheets each action ends at once, and a refused proof, a cancelled
 * set-up or a failed makeLock leaves the stored lock as it was.
 */
#include "ui/actions/LockActions.h"

#include "state/AppState.h"
#include "state/LockCommands.h"
#include "ui/actions/LockGate.h"
#include "ui/actions/LockSheets.h"
#include "ui/foundation/SystemAuthenticator.h"

#include <QPointer>

namespace ovl {

namespace {

using Method = SpaceLock::Method;

// The Space as stored now, or as given when it is gone.
Space storedSpace(const ActionContext& context, const Space& space)
{
    return context.state.spaceWithID(space.id).value_or(space);
}

// A lock that is stored but switched off counts as off, just like none at all, though its method
// and secret may still be there.
bool isOn(const std::optional<SpaceLock>& lock)
{
    return lock && lock->enabled;
}

// Says nothing about whether the lock is on: a lock switched off can keep its secret, and
// setLockEnabledAction then offers the same method again.
bool hasOwnSecret(const std::optional<SpaceLock>& lock)
{
    return lock && lock->usesOwnSecret();
}

// True when the fingerprint is the method itself, and also when it is allowed beside another
// secret. A lock without a secret of its own answers false, whatever its flag says.
bool allowsTouchID(const SpaceLock& lock)
{
    return lock.usesOwnSecret() && (lock.method == Method::TouchID || lock.passcodeAllowsTouchID);
}

// The lock as stored at this moment, so settings changed while a sheet was open stay;
// the working lock when the Space or its lock is gone.
SpaceLock reRead(const ActionContext& context, const Uuid& id, const SpaceLock& working)
{
    const auto space = context.state.spaceWithID(id);
    return space && space->lock ? *space->lock : working;
}

// The epoch a lock trusts from now on: the fingerprints enrolled now, or a random text
// that never matches them when none can be read.
std::string newTouchIDEpoch(LockSheets& sheets)
{
    return sheets.currentFingerprintEpoch().value_or(Uuid::random().toString());
}

// Makes a copy of the Space for the unlock sheet when the question is about fingerprints
// themselves, so that the secret has to prove the right. Clearing the flag is enough for the other
// methods; for Touch ID the fingerprint is the method, so untrustEpoch also replaces the epoch the
// fingerprints are compared with. The stored lock is not touched.
Space withoutTouchID(Space space, bool untrustEpoch)
{
    if (space.lock) {
        space.lock->passcodeAllowsTouchID = false;
        if (untrustEpoch && space.lock->method == Method::TouchID)
            space.lock->touchIDEpoch = "untrusted";
    }
    return space;
}

// Asks for the unlock of a Space whose lock is on; any other answers true at once.
QCoro::Task<bool> unlockIfOn(ActionContext context, Space space, std::string reason)
{
    // Callers have already made sure that lockSheets is set; it is used below without a check.
    if (!isOn(space.lock))
        co_return true;
    co_return co_await context.lockSheets->unlock(std::move(space), std::move(reason));
}

// The lock the answer makes; none, with an alert naming the Space, when no secret
// could be derived (the system's random source failed): nothing is stored then.
QCoro::Task<std::optional<SpaceLock>> makeLock(ActionContext context, Space space, LockSetupResult result,
                                               SpaceLock base)
{
    try {
        // The co_await stands inside the try, so an exception raised while the task runs is caught
        // here too, not only one from starting it.
        co_return co_await context.lockSheets->makeLock(std::move(result), std::move(base));
    } catch (const std::exception& failure) {
        context.state.showAlert("Couldn\u2019t set the lock of " + space.displayName(), failure.what());
        co_return std::nullopt;
    }
}

} // namespace

// Names what the user types, for use inside the reason phrases. Touch ID gives "backup PIN", as a
// fingerprint itself isn't typed. System leaves the switch for the last return, which also serves
// a value outside the enum.
std::string secretNoun(Method method)
{
    switch (method) {
    case Method::TouchID:
        return "backup PIN";
    case Method::Pin:
        return "PIN";
    case Method::Passcode:
        return "password";
    case Method::Pattern:
        return "pattern";
    case Method::Question:
        return "answer";
    case Method::System:
        break;
    }
    return "login password";
}

// A lock without its own secret gets the system's noun, whatever method it has stored.
std::string secretNoun(const SpaceLock& lock)
{
    return lock.usesOwnSecret() ? secretNoun(lock.method) : secretNoun(Method::System);
}

std::string turnOffReason(const Space& space)
{
    return "turn off the lock on " + space.displayName();
}

std::string changeMethodReason(const Space& space)
{
    return "change how " + space.displayName() + " unlocks";
}

// For the PIN method and a Space shown as "Work" this gives "change the PIN of Work".
std::string changeSecretReason(const Space& space, Method method)
{
    return "change the " + secretNoun(method) + " of " + space.displayName();
}

std::string resetSecretReason(const Space& space, Method method)
{
    return "reset the " + secretNoun(method) + " of " + space.displayName();
}

std::string allowTouchIDReason(const Space& space)
{
    return "let your fingerprint open " + space.displayName();
}

std::string trustFingerprintsReason(const Space& space)
{
    return "let the fingerprints on this computer open " + space.displayName();
}

QCoro::Task<> setLockEnabledAction(ActionContext context, Space given, bool enabled)
{
    if (!context.lockSheets)
        co_return;
    const Space space = storedSpace(context, given);
    SpaceLock working = space.lock.value_or(SpaceLock{});
    if (!enabled) {
        // Only the flag changes. Method and secret stay in the lock, so switching it on later can
        // start from them.
        working.enabled = false;
        // A lock that is off guards nothing, so no unlock is asked for. A Space that had no lock
        // gets a default one stored as off.
        if (!isOn(space.lock)) {
            context.state.lockCommands().setLock(space.id, working);
            co_return;
        }
        if (co_await context.lockSheets->unlock(space, turnOffReason(space)))
            context.state.lockCommands().setLock(space.id, working);
        co_return;
    }
    // A lock that is on keeps its method and secret until its own unlock allows a
    // change (changeUnlockMethodAction): switching it "on" again changes nothing.
    if (isOn(space.lock))
        co_return;
    // The sheet opens on the method kept from before when its secret is still there, otherwise on
    // PIN. A switched-off pattern lock thus comes back to the pattern.
    const Method initial = hasOwnSecret(space.lock) ? working.method : Method::Pin;
    auto result = co_await context.lockSheets->setUp(space, initial, false);
    if (!result)
        co_return;
    // Must come before makeLock, which builds the new lock on this base.
    working.enabled = true;
    auto made = co_await makeLock(context, space, std::move(*result), working);
    // Switched on elsewhere while the sheet was open: that lock stands.
    const auto now = context.state.spaceWithID(space.id);
    if (!made || (now && isOn(now->lock)))
        co_return;
    context.state.lockCommands().setLock(space.id, std::move(*made));
}

QCoro::Task<> changeUnlockMethodAction(ActionContext context, Space given, std::optional<Method> method)
{
    if (!context.lockSheets)
        co_return;
    const Space space = storedSpace(context, given);
    if (!isOn(space.lock))
        co_return;
    // The present lock has to be opened before the set-up sheet appears; otherwise anyone at the
    // computer could swap the method for one of their own.
    if (!co_await context.lockSheets->unlock(space, changeMethodReason(space)))
        co_return;
    // The caller's method goes first, then the present one if it has its own secret, and System
    // last.
    const Method initial = method.value_or(hasOwnSecret(space.lock) ? space.lock->method : Method::System);
    auto result = co_await context.lockSheets->setUp(space, initial, false);
    if (!result)
        co_return;
    // Read after both sheets have closed, so the new lock is built on the settings stored by then
    // and not on those from the start of the action.
    const SpaceLock base = reRead(context, space.id, *space.lock);
    auto made = co_await makeLock(context, space, std::move(*result), base);
    if (made)
        context.state.lockCommands().setLock(space.id, std::move(*made));
}

// Replaces the secret and keeps the method. This is the one action here that passes true as the
// last argument of setUp.
QCoro::Task<> changeSecretAction(ActionContext context, Space given)
{
    if (!context.lockSheets)
        co_return;
    const Space space = storedSpace(context, given);
    if (!hasOwnSecret(space.lock))
        co_return;
    const Method method = space.lock->method;
    // A lock that is off but still holds a secret goes straight to the set-up sheet.
    if (!co_await unlockIfOn(context, space, changeSecretReason(space, method)))
        co_return;
    auto result = co_await context.lockSheets->setUp(space, method, true);
    if (!result)
        co_return;
    const SpaceLock current = reRead(context, space.id, *space.lock);
    // Whether a fingerprint may open the Space isn't part of this change, so the stored setting
    // replaces the sheet's answer. It has to be set before the result is moved into makeLock.
    result->allowsTouchID = allowsTouchID(current);
    auto made = co_await makeLock(context, space, std::move(*result), current);
    if (!made)
        co_return;
    // The fingerprints trusted before stay trusted with the new secret.
    if (current.touchIDEpoch)
        made->touchIDEpoch = current.touchIDEpoch;
    context.state.lockCommands().setLock(space.id, std::move(*made));
}

QCoro::Task<> resetSecretAction(ActionContext context, Space given)
{
    if (!context.lockSheets)
        co_return;
    const Space space = storedSpace(context, given);
    if (!hasOwnSecret(space.lock))
        co_return;
    // The lock's own secret isn't asked for here; the right is proven to the system instead.
    // Biometrics are used when they can be evaluated, and the device owner policy otherwise.
    SystemAuthenticator& system = context.lockSheets->authenticator();
    const auto policy = system.canEvaluate(AuthenticationPolicy::biometrics)
                            ? AuthenticationPolicy::biometrics
                            : AuthenticationPolicy::deviceOwner;
    const QString reason = QString::fromStdString(resetSecretReason(space, space.lock->method));
    if (!co_await system.authenticate(policy, reason))
        co_return;
    auto result = co_await context.lockSheets->setUp(space, space.lock->method, false);
    if (!result)
        co_return;
    const SpaceLock base = reRead(context, space.id, *space.lock);
    auto made = co_await makeLock(context, space, std::move(*result), base);
    if (made)
        context.state.lockCommands().setLock(space.id, std::move(*made));
}

QCoro::Task<> setTouchIDAllowedAction(ActionContext context, Space given, bool allowed)
{
    if (!context.lockSheets)
        co_return;
    const Space space = storedSpace(context, given);
    // With the Touch ID method the fingerprint is the lock itself and not an extra beside a
    // secret, so there is nothing to allow or forbid.
    if (!hasOwnSecret(space.lock) || space.lock->method == Method::TouchID)
        co_return;
    SpaceLock working = *space.lock;
    // The flag already stands as asked, which ends the action unless trust has to be renewed. With
    // a stored epoch "a", a current "a" returns, while "b" or an unreadable one goes on to the
    // unlock.
    if (allowed == working.passcodeAllowsTouchID) {
        if (!allowed || !working.touchIDEpoch)
            co_return;
        const auto current = context.lockSheets->currentFingerprintEpoch();
        if (current && *current == *working.touchIDEpoch)
            co_return;
        // The fingerprints changed (or cannot be read): allowing again renews the trust.
    }
    if (allowed) {
        // The sheet gets a copy with the fingerprint switched off, so a finger can't vouch for
        // itself. The epoch may stay, as Touch ID locks have returned above. Unlike unlockIfOn,
        // this asks even when the lock is off.
        if (!co_await context.lockSheets->unlock(withoutTouchID(space, false), allowTouchIDReason(space)))
            co_return;
        working.passcodeAllowsTouchID = true;
        working.touchIDEpoch = newTouchIDEpoch(*context.lockSheets);
        context.state.lockCommands().setLock(space.id, std::move(working));
        co_return;
    }
    if (!co_await unlockIfOn(context, space, changeMethodReason(space)))
        co_return;
    working.passcodeAllowsTouchID = false;
    // Dropped together with the flag, so that allowing fingerprints again later takes a fresh
    // epoch instead of reviving the old trust.
    working.touchIDEpoch.reset();
    context.state.lockCommands().setLock(space.id, std::move(working));
}

// Renews the trust in the fingerprints enrolled now, for a lock that already lets them in; method,
// secret and the other settings are written back unchanged.
QCoro::Task<> trustCurrentFingerprintsAction(ActionContext context, Space given)
{
    if (!context.lockSheets)
        co_return;
    const Space space = storedSpace(context, given);
    if (!hasOwnSecret(space.lock) || !allowsTouchID(*space.lock))
        co_return;
    SpaceLock working = *space.lock;
    // Passing true matters for the Touch ID method, where clearing the flag alone would leave the
    // old epoch in the copy.
    if (!co_await context.lockSheets->unlock(withoutTouchID(space, true), trustFingerprintsReason(space)))
        co_return;
    // Taken after the unlock, so it describes the fingerprints enrolled at the moment the user has
    // proven the right.
    working.touchIDEpoch = newTouchIDEpoch(*context.lockSheets);
    context.state.lockCommands().setLock(space.id, std::move(working));
}

} // namespace ovl
