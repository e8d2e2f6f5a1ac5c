#include "LockListener.h"

#include <QDBusConnection>

namespace ovl::test {

bool LockListener::listen()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.connect(QString(), "/com/quillfen/Ombrivel", "com.quillfen.Ombrivel", "lockNow",
                                            this, SLOT(lockNow(QString)));
}

void LockListener::lockNow(const QString& object)
{
    objects << object;
}

} // namespace ovl::test
