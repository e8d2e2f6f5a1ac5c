/*
 * Carries the lock messages between processes as distributed notifications: each call takes its
 * name from SpaceLock and hands back the platform's result, with no state kept here.
 */
#include "services/LockMessage.h"

#include "model/lock/SpaceLock.h"
#include "platform/DistributedNotifications.h"

namespace ovl {

namespace {

QString nameOf(std::string_view name)
{
    // A view need not end in a zero byte, so its length is passed along.
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

} // namespace

bool postLockNow(const QString& object)
{
    // The object goes out as given: putting a UUID in upper case is left to the caller.
    return platform::postDistributedNotification(nameOf(SpaceLock::kLockNowNotification), object);
}

bool postLockQuery()
{
    return platform::postDistributedNotification(nameOf(SpaceLock::kLockQueryNotification), QString());
}

bool observeLockStates(QObject* context,
                       std::function<void(const QString& state, std::optional<pid_t> sender)> handler)
{
    return platform::observeDistributedNotification(nameOf(SpaceLock::kLockStateNotification), context,
                                                    std::move(handler));
}

} // namespace ovl
