#pragma once

#include "model/lock/SpaceLock.h"
#include "model/Space.h"

#include <QString>

#include <optional>

namespace ovl {

// The words of the lock sheets and the lock page, decided without a window.

// What the setup sheet shows for a method: its card's title, its symbol and what it
// explains (also the hint of the enter step).
struct LockMethodTexts {
    QString title;
    const char* symbol;
    QString explanation;
};
LockMethodTexts lockMethodTexts(SpaceLock::Method method);

QString entryTitle(const SpaceLock& lock, const QString& spaceName);
QString entrySubtitle(const QString& reason);
QString missMessage(const SpaceLock& lock);
// Whether Touch ID is allowed for the lock and its stored epoch differs from the
// fingerprints enrolled now; never while they cannot be read (`currentEpoch` none).
bool fingerprintsChanged(const SpaceLock& lock, const std::optional<std::string>& currentEpoch);
QString fingerprintsChangedNote();

// The Lock page.
struct LockPageSummary {
    int lockCount = 0;
    int lockedNow = 0;
    QString title;
    QString subtitle;
    const char* symbol = "lock.open.fill";
};
LockPageSummary lockPageSummary(int lockCount, int lockedNow);
// "Opens without asking", or how the lock opens and when it locks again.
QString lockRowSubtitle(const std::optional<SpaceLock>& lock);

} // namespace ovl
