#include "services/LockMessage.h"

#include "model/lock/SpaceLock.h"
#include "platform/DistributedNotifications.h"

namespace ovl {

bool postLockNow(const QString& object)
{
    const auto& name = SpaceLock::lockNowNotification;
    return platform::postDistributedNotification(QString::fromLatin1(name.data(), qsizetype(name.size())),
                                                 object);
}

} // namespace ovl
