/*
 * Turns a Space's lock into what its inspector card shows, and carries out the settings the card
 * changes directly. The look and the timing entries are computed from a SpaceLock and a few flags
 * handed in, without widgets or kept state; the fingerprint check obtains two of those flags from
 * the system authenticator. A setting travels as a LockSettingChange, which is tried on a copy of
 * the stored lock and compared with it. Depending on that comparison it is dropped, stored at
 * once, or stored only after the Space's unlock.
 */
#include "ui/inspector/LockSectionModel.h"

#include "state/AppState.h"
#include "state/LockCommands.h"
#include "ui/actions/LockActions.h"
#include "ui/actions/LockGate.h"
#include "ui/foundation/SystemAuthenticator.h"
#include "ui/lock/LockTexts.h"

namespace ovl {

namespace {

using Method = SpaceLock::Method;

// The order of the tests matters: a lock without a secret of its own is settled before the method
// is looked at, so the sentences ruling out the login password are reached only by own-secret
// locks.
QString explanationFor(const std::optional<SpaceLock>& lock)
{
    if (!lock || !lock->enabled)
        return "Its windows stay covered until you unlock it.";
    if (!lock->usesOwnSecret())
        return "Its windows stay covered until you use your fingerprint or your login password.";
    switch (lock->method) {
    case Method::TouchID:
        return "Its windows stay covered until your fingerprint (or its backup PIN). Never the login "
               "password.";
    case Method::Pattern:
        return "Its windows stay covered until you draw its pattern. Never the login password.";
    case Method::Question:
        return "Its windows stay covered until you answer its question. Never the login password.";
    case Method::Pin:
    case Method::Passcode:
    case Method::System:
        break;
    }
    // Passcode reads "password"; the other methods that leave the switch read "PIN".
    return QString("Its windows stay covered until you enter its ") +
           (lock->method == Method::Passcode ? "password" : "PIN") + ". Never the login password.";
}

const char* methodSymbolFor(const SpaceLock& lock)
{
    if (!lock.usesOwnSecret())
        return "lock.laptopcomputer";
    switch (lock.method) {
    case Method::TouchID:
        return "touchid";
    case Method::Pin:
        return "circle.grid.3x3.fill";
    case Method::Passcode:
        return "character.cursor.ibeam";
    case Method::Pattern:
        return "point.3.connected.trianglepath.dotted";
    case Method::Question:
        return "questionmark.bubble";
    case Method::System:
        break;
    }
    return "lock.laptopcomputer";
}

// A question has a fixed title; for the others the noun gets a capital, so "pattern" would give
// "Change Pattern" and an ellipsis. The noun must not be empty, because its first character is
// replaced in place.
QString changeSecretTitleFor(Method method)
{
    if (method == Method::Question)
        return QString::fromUtf8("Change Question\u2026");
    QString noun = QString::fromStdString(secretNoun(method));
    noun[0] = noun[0].toUpper();
    return "Change " + noun + QString::fromUtf8("\u2026");
}

} // namespace

// Fills the look in stages and returns as soon as the rest does not apply. Fields not reached keep
// the defaults of the struct, which mean hidden or empty, so a new field needs a default that
// suits an early return.
LockSectionLook lockSectionLook(const std::optional<SpaceLock>& lock, bool touchIDAvailable,
                                bool fingersChanged, bool running, bool locked)
{
    LockSectionLook look;
    look.on = lock && lock->enabled;
    look.headerSymbol = look.on ? "lock.fill" : "lock.open";
    look.explanation = explanationFor(lock);
    look.footnote =
        look.on ? QString::fromUtf8("Ombrivel asks the same way before backing it up, duplicating it, "
                                    "copying or showing its data, or turning this off. Its files on "
                                    "disk aren\u2019t encrypted.")
                : QString::fromUtf8("Good for a Space you share a screen near, like Personal on a work "
                                    "computer. Pick a PIN, pattern, password or question so knowing the "
                                    "login password isn\u2019t enough.");
    // Past this point the lock is known to hold a value, which the dereferences below rely on.
    if (!look.on)
        return look;

    look.methodSymbol = methodSymbolFor(*lock);
    look.summary = QString::fromStdString(lock->summary());
    // Without a running copy the row stays hidden, whatever `locked` says.
    if (running)
        look.lockNow = locked ? LockSectionLook::LockNow::lockedMark : LockSectionLook::LockNow::button;

    look.ownSecret = lock->usesOwnSecret();
    if (!look.ownSecret)
        return look;
    // Changed fingerprints matter only where a fingerprint could open the Space: as the method
    // itself or allowed beside another secret.
    const bool touchIDInPlay = lock->method == Method::TouchID || lock->passcodeAllowsTouchID;
    look.showsTouchIDToggle = lock->method != Method::TouchID;
    look.touchIDToggleOn = lock->passcodeAllowsTouchID;
    // Touch ID can always be turned off, but on only where it can be used now.
    look.touchIDToggleEnabled = touchIDAvailable || lock->passcodeAllowsTouchID;
    // With changed fingers but no usable reader the warning stays away, and the note further down
    // appears instead.
    look.showsFingerprintWarning = touchIDInPlay && fingersChanged && touchIDAvailable;
    look.changeSecretTitle = changeSecretTitleFor(lock->method);
    look.forgotHelp =
        touchIDAvailable
            ? QString("Reset it with your fingerprint")
            : QString::fromUtf8("This computer can\u2019t read fingerprints now, so its login password "
                                "resets it");
    if (!touchIDAvailable)
        look.noTouchIDNote = "No fingerprint reader on this computer right now, so if you forget the " +
                             QString::fromStdString(secretNoun(lock->method)) +
                             ", your login password can reset it.";
    return look;
}

QString fingerprintWarningText()
{
    return QString::fromUtf8(
        "Fingerprints on this computer changed since they were allowed, so they don\u2019t "
        "open this Space until you allow them again.");
}

// If the choices were 5 and 15 minutes and the lock stood at 7, the entries would be 7, 5, 15 with
// `current` left at 0. A stored 15 would add no extra entry and set `current` to 1.
LockTimingEntries lockTimingEntries(const SpaceLock& lock)
{
    LockTimingEntries timing;
    bool offered = false;
    for (const SpaceLock::TimingChoice& choice : SpaceLock::timingChoices())
        offered = offered || choice.minutes == lock.afterMinutes;
    if (!offered)
        timing.entries.push_back({lock.afterMinutes, QString::fromStdString(lock.timingLabel())});
    for (const SpaceLock::TimingChoice& choice : SpaceLock::timingChoices()) {
        // Taken before the push, so the size equals the index this entry is about to get.
        if (choice.minutes == lock.afterMinutes)
            timing.current = int(timing.entries.size());
        timing.entries.push_back(
            {choice.minutes, QString::fromUtf8(choice.label.data(), choice.label.size())});
    }
    return timing;
}

// Touch ID counts as available only when the policy can be evaluated and the finger state was also
// read. Without a lock there is nothing to compare, so the fingers count as unchanged.
FingerprintCheck checkFingerprints(SystemAuthenticator& system, const std::optional<SpaceLock>& lock)
{
    std::optional<std::string> fingers;
    if (system.canEvaluate(AuthenticationPolicy::biometrics))
        fingers = system.fingerprintState();
    FingerprintCheck check;
    check.touchIDAvailable = fingers.has_value();
    check.fingersChanged = lock && fingerprintsChanged(*lock, fingers);
    return check;
}

LockSettingChange LockSettingChange::lockAgain(std::optional<std::int64_t> minutes)
{
    LockSettingChange change;
    change.field = Field::afterMinutes;
    change.minutes = minutes;
    return change;
}

LockSettingChange LockSettingChange::lockOnSleep(bool on)
{
    LockSettingChange change;
    change.field = Field::onSleep;
    change.on = on;
    return change;
}

LockSettingChange LockSettingChange::hideAlerts(bool on)
{
    LockSettingChange change;
    change.field = Field::hideAlerts;
    change.on = on;
    return change;
}

// Writes only the member that `field` names, so the same change can be applied again to a newer
// copy of the lock without undoing other edits.
void LockSettingChange::applyTo(SpaceLock& lock) const
{
    switch (field) {
    case Field::afterMinutes:
        lock.afterMinutes = minutes;
        break;
    case Field::onSleep:
        lock.onSleep = on;
        break;
    case Field::hideAlerts:
        lock.hideAlerts = on;
        break;
    }
}

// Compares just these three settings; a change of method or of `enabled` is not judged here. From
// 5 to 15 minutes weakens, from 15 to 5 does not, and a lock already without a time cannot be
// weakened by any time.
bool weakensLock(const SpaceLock& before, const SpaceLock& after)
{
    if (!before.enabled)
        return false;
    if (before.hideAlerts && !after.hideAlerts)
        return true;
    if (before.onSleep && !after.onSleep)
        return true;
    // None: it locks again only when the user locks it, the longest wait of all.
    if (before.afterMinutes && (!after.afterMinutes || *after.afterMinutes > *before.afterMinutes))
        return true;
    return false;
}

// The wording assumes a change that weakens, so ask weakensLock first. For a Space shown as
// "Work", a longer time gives "let Work stay open longer".
std::string weakenReason(const Space& space, const LockSettingChange& change)
{
    switch (change.field) {
    case LockSettingChange::Field::onSleep:
        return "keep " + space.displayName() + " open when this computer sleeps";
    case LockSettingChange::Field::hideAlerts:
        return "show the alerts of " + space.displayName() + " while it\u2019s locked";
    case LockSettingChange::Field::afterMinutes:
        break;
    }
    return "let " + space.displayName() + " stay open longer";
}

// The parameters are taken by value because the coroutine can be suspended during the unlock, when
// references to the caller's objects might no longer hold.
QCoro::Task<> changeLockSetting(ActionContext context, Uuid spaceID, LockSettingChange change)
{
    const auto space = context.state.spaceWithID(spaceID);
    if (!space || !space->lock)
        co_return;
    SpaceLock changed = *space->lock;
    change.applyTo(changed);
    // Choosing the value already stored ends here, without a write or an unlock.
    if (changed == *space->lock)
        co_return;
    if (!weakensLock(*space->lock, changed)) {
        context.state.lockCommands().setLock(spaceID, std::move(changed));
        co_return;
    }
    // The action below captures this pointer, so the AppState has to outlive the wait for the
    // unlock.
    AppState* state = &context.state;
    co_await withUnlock(context, *space, weakenReason(*space, change), [state, spaceID, change] {
        // The lock as stored once the user unlocked, so what changed meanwhile stays.
        const auto now = state->spaceWithID(spaceID);
        // The Space or its lock may have gone during the wait; then nothing is stored.
        if (!now || !now->lock)
            return;
        SpaceLock lock = *now->lock;
        change.applyTo(lock);
        state->lockCommands().setLock(spaceID, std::move(lock));
    });
}

} // namespace ovl
