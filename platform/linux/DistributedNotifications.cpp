#include "platform/DistributedNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace ovl::platform {

bool postDistributedNotification(const QString& name, const QString& object)
{
    const QString prefix = QStringLiteral("com.quillfen.Ombrivel.");
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/com/quillfen/Ombrivel"),
                                   QStringLiteral("com.quillfen.Ombrivel"), name.mid(prefix.size()));
    signal << object;
    return bus.send(signal);
}

} // namespace ovl::platform
