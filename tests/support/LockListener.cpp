#include "LockListener.h"

#include "platform/DistributedNotifications.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QThread>

namespace ovl::test {

namespace {

const QString kProbe = QStringLiteral("lock-listener-probe");

} // namespace

bool LockListener::listen()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.connect(QString(), "/com/quillfen/Ombrivel", "com.quillfen.Ombrivel",
                                           "lockNow", this, SLOT(lockNow(QString))))
        return false;
    // The bus may route to a new match rule a moment after connect returns; a message
    // sent before then would be missed. Listening starts once a probe of our own is heard.
    const QDeadlineTimer deadline(10000);
    while (!m_heardProbe && !deadline.hasExpired()) {
        platform::postDistributedNotification(QStringLiteral("com.quillfen.Ombrivel.lockNow"), kProbe);
        const QDeadlineTimer pause(100);
        while (!m_heardProbe && !pause.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
    }
    return m_heardProbe;
}

void LockListener::lockNow(const QString& object)
{
    if (object == kProbe)
        m_heardProbe = true;
    else
        objects << object;
}

} // namespace ovl::test
