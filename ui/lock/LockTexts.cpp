/*
 * Turns lock settings and counts into the wording, symbols and one warning condition that the lock
 * sheets and the lock page show. The functions keep no state and touch no widget, so the same
 * arguments give the same text. The sentences are joined from English fragments, so callers must
 * pass pieces that fit the grammar around them.
 */
#include "ui/lock/LockTexts.h"

#include "ui/actions/LockActions.h"

namespace ovl {

using Method = SpaceLock::Method;

LockMethodTexts lockMethodTexts(Method method)
{
    // There is no default case, so a compiler can warn when a new method is added without texts.
    switch (method) {
    case Method::System:
        return {"Fingerprint or login password", "lock.laptopcomputer",
                "Anyone who knows this computer\u2019s login password can open it."};
    case Method::TouchID:
        return {"Fingerprint only", "touchid",
                "Only a fingerprint on this computer now. A backup PIN covers a closed lid."};
    case Method::Pin:
        return {"PIN", "circle.grid.3x3.fill", "4 to 8 digits, typed or tapped on a keypad."};
    case Method::Passcode:
        return {"Password", "character.cursor.ibeam", "Letters, numbers, anything: at least 4 characters."};
    case Method::Pattern:
        return {"Pattern", "point.3.connected.trianglepath.dotted",
                "Join at least 4 dots on a 3\u00D73 grid."};
    case Method::Question:
        return {"Security question", "questionmark.bubble",
                "A question only you can answer. Case and spaces don\u2019t matter."};
    }
    // Reached only for a value outside the cases above; the symbol is then a null pointer.
    return {};
}

QString entryTitle(const SpaceLock& lock, const QString& spaceName)
{
    // A pattern is drawn rather than entered, so it needs its own verb: "Draw the pattern for
    // Work".
    if (lock.usesOwnSecret() && lock.method == Method::Pattern)
        return "Draw the pattern for " + spaceName;
    return "Enter the " + QString::fromStdString(secretNoun(lock)) + " for " + spaceName;
}

QString entrySubtitle(const QString& reason)
{
    // The reason follows "to" and precedes a full stop, so it must be a bare verb phrase: "open
    // Work" gives "Ombrivel needs it to open Work."
    return "Ombrivel needs it to " + reason + ".";
}

QString missMessage(const SpaceLock& lock)
{
    return "That isn\u2019t the " + QString::fromStdString(secretNoun(lock)) + ". Try again.";
}

bool fingerprintsChanged(const SpaceLock& lock, const std::optional<std::string>& currentEpoch)
{
    // The fingerprint method allows Touch ID by itself; the other methods need the separate flag.
    const bool touchIDAllowed = lock.method == Method::TouchID || lock.passcodeAllowsTouchID;
    // Without a readable state nothing is known to have changed: the warning would
    // blame the fingerprints for a reader that is simply not there.
    return lock.usesOwnSecret() && touchIDAllowed && lock.touchIDEpoch && currentEpoch &&
           *currentEpoch != *lock.touchIDEpoch;
}

QString fingerprintsChangedNote()
{
    return "Fingerprints on this computer changed since they were allowed, so they\u2019re off for this "
           "Space until you "
           "allow them again.";
}

LockPageSummary lockPageSummary(int lockCount, int lockedNow)
{
    // For example, 3 locks with 1 locked now give "3 Spaces have a lock", "1 locked right now."
    // and the closed symbol.
    LockPageSummary summary;
    summary.lockCount = lockCount;
    summary.lockedNow = lockedNow;
    if (lockCount == 0)
        summary.title = "No Space locks yet";
    else if (lockCount == 1)
        summary.title = "1 Space has a lock";
    else
        summary.title = QString::number(lockCount) + " Spaces have a lock";
    summary.subtitle = lockedNow > 0 ? QString::number(lockedNow) + " locked right now."
                                     : QStringLiteral("Turn a lock on below, or when you make a Space.");
    summary.symbol = lockedNow > 0 ? "lock.fill" : "lock.open.fill";
    return summary;
}

QString lockRowSubtitle(const std::optional<SpaceLock>& lock)
{
    // A lock that is switched off reads the same as none, matching LockSheet::unlock, which lets
    // both through.
    if (!lock || !lock->enabled)
        return "Opens without asking";
    // The timing label is lowered because it continues the line after the dot.
    QString text = QString::fromStdString(lock->summary()) + " \u00B7 " +
                   QString::fromStdString(lock->timingLabel()).toLower();
    if (lock->onSleep)
        text += " and when this computer sleeps";
    return text;
}

} // namespace ovl
