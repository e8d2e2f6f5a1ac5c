#pragma once

#include "model/lock/SpaceLock.h"
#include "model/Space.h"
#include "ui/actions/ActionContext.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ovl {

class SystemAuthenticator;

// What the inspector's lock card shows for a lock, decided without a window.
struct LockSectionLook {
    // The lock exists and is enabled; everything but the header and the footnote
    // shows only then.
    bool on = false;
    const char* headerSymbol = "lock.open";
    QString explanation;
    QString footnote;

    // How it opens.
    const char* methodSymbol = "lock.laptopcomputer";
    QString summary;

    // With a secret of its own only.
    bool ownSecret = false;
    bool showsTouchIDToggle = false;
    bool touchIDToggleOn = false;
    bool touchIDToggleEnabled = false;
    bool showsFingerprintWarning = false;
    QString changeSecretTitle;
    QString forgotHelp;
    std::optional<QString> noTouchIDNote;

    // The row of a running copy.
    enum class LockNow { hidden, button, lockedMark };
    LockNow lockNow = LockNow::hidden;
};

// `touchIDAvailable` and `fingersChanged` are the inspector's last fingerprint check;
// `running` and `locked` what is known of the Space's copy now.
LockSectionLook lockSectionLook(const std::optional<SpaceLock>& lock, bool touchIDAvailable,
                                bool fingersChanged, bool running, bool locked);

QString fingerprintWarningText();

// The entries of the "Lock again" picker and the one the lock stands at. A stored
// time none of the six choices offers gets an entry of its own at the top, so the
// picker never claims a time the copy does not use.
struct LockTimingEntries {
    struct Entry {
        std::optional<std::int64_t> minutes;
        QString label;
    };
    std::vector<Entry> entries;
    int current = 0;
};
LockTimingEntries lockTimingEntries(const SpaceLock& lock);

// What the last fingerprint check found: whether the reader can be used and its
// enrolled fingers read now, and whether they differ from those the lock trusts.
struct FingerprintCheck {
    bool touchIDAvailable = true;
    bool fingersChanged = false;
    bool operator==(const FingerprintCheck&) const = default;
};
// Asks the reader; may wait for it, so the card runs it away from the interface.
// Fingers that cannot be read count as no Touch ID rather than as changed ones: the
// warning would blame fingerprints for a reader that is simply not there, and trusting
// "the current ones" could never clear it.
FingerprintCheck checkFingerprints(SystemAuthenticator& system, const std::optional<SpaceLock>& lock);

// One of the settings the card changes without going through the lock sheets: when
// the Space locks again, whether it locks on sleep, whether it hides its alerts.
struct LockSettingChange {
    enum class Field { afterMinutes, onSleep, hideAlerts };
    Field field = Field::afterMinutes;
    std::optional<std::int64_t> minutes; // afterMinutes
    bool on = false;                     // onSleep, hideAlerts

    static LockSettingChange lockAgain(std::optional<std::int64_t> minutes);
    static LockSettingChange lockOnSleep(bool on);
    static LockSettingChange hideAlerts(bool on);

    void applyTo(SpaceLock& lock) const;
};

// Whether `after` guards less than `before` while `before` is on: alerts shown, no
// lock on sleep, a longer time away before it locks again, or none at all.
bool weakensLock(const SpaceLock& before, const SpaceLock& after);

// The reason the unlock check gives for a change that weakens the lock.
std::string weakenReason(const Space& space, const LockSettingChange& change);

// Stores the change in the Space's lock as stored now. A change that weakens a lock
// that is on needs the Space's unlock first and changes nothing when it is refused or
// no unlocker is installed; any other change is stored at once. Nothing happens for a
// Space without a lock.
QCoro::Task<> changeLockSetting(ActionContext context, Uuid spaceID, LockSettingChange change);

} // namespace ovl
