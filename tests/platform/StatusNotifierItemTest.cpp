// Ombrivel's tray icon where the desktop hosts status notifier items (Wayland
// desktops, and most panels of today): a stand-in host on the test's session bus
// hears the item register, reads its picture and clicks it as a panel does, saying
// where.
#include "platform/TrayBackend.h"

#include "QtTestSupport.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QScopeGuard>
#include <QtEndian>
#include <QThread>

using namespace ovl;

namespace {

struct Pixmap {
    int width = 0;
    int height = 0;
    QByteArray argb;
};

const QDBusArgument& operator>>(const QDBusArgument& argument, Pixmap& pixmap)
{
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.argb;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const Pixmap& pixmap)
{
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.argb;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(Pixmap)

// The host's watcher, answering on a connection and a thread of its own as a panel
// in another process would.
class Watcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    bool hostRegistered() const { return true; }
    QStringList items() const
    {
        QMutexLocker lock(&m_mutex);
        return m_items;
    }

public slots:
    void RegisterStatusNotifierItem(const QString& service)
    {
        QMutexLocker lock(&m_mutex);
        m_items << service;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_items;
};

class StatusNotifierItemTest : public QObject {
    Q_OBJECT

private:
    QDBusMessage callItem(const QString& service, const QString& interface, const QString& method,
                          const QVariantList& arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"), interface, method);
        call.setArguments(arguments);
        QDBusPendingCallWatcher pending(m_host.asyncCall(call));
        // The item answers on this thread: wait while its events run.
        if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
            qWarning("the item did not answer");
        return pending.reply();
    }

    QDBusConnection m_host =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("host"));

private slots:
    void anItemRegistersShowsAPictureForAnyPanelAndSaysWhereItWasClicked()
    {
        qDBusRegisterMetaType<Pixmap>();
        qDBusRegisterMetaType<QList<Pixmap>>();
        QThread hostThread;
        hostThread.start();
        Watcher watcher;
        watcher.moveToThread(&hostThread);
        QVERIFY(
            m_host.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        QVERIFY(m_host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
        const auto stop = qScopeGuard([&] {
            m_host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
            hostThread.quit();
            hostThread.wait();
        });

        int clicks = 0;
        auto item = platform::TrayBackend::system().addItem([&] { ++clicks; });
        QTRY_COMPARE(watcher.items().size(), 1);
        const QString service = watcher.items().first();
        QVERIFY2(service.startsWith(QStringLiteral("org.kde.StatusNotifierItem-")), qPrintable(service));
        QVERIFY(item->geometry().isEmpty());

        // The picture it is given, as the panel reads it.
        QImage drawn(22, 22, QImage::Format_ARGB32);
        drawn.fill(QColor(0xE5, 0x48, 0x4D));
        item->setIcon(QIcon(QPixmap::fromImage(drawn)));
        const QDBusMessage reply =
            callItem(service, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                     {QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("IconPixmap")});
        QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
        const auto pixmaps = qdbus_cast<QList<Pixmap>>(
            reply.arguments().first().value<QDBusVariant>().variant().value<QDBusArgument>());
        QCOMPARE(pixmaps.size(), 1);
        QCOMPARE(pixmaps.first().width, 22);
        QCOMPARE(pixmaps.first().argb.size(), 22 * 22 * 4);
        // Alpha, red, green, blue, in that order whatever the machine's byte order.
        QCOMPARE(pixmaps.first().argb.left(4), QByteArray("\xff\xe5\x48\x4d", 4));

        // The panel clicks it and says where: the menu-bar panel can open beside it.
        QCOMPARE(callItem(service, QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("Activate"),
                          {1200, 12})
                     .type(),
                 QDBusMessage::ReplyMessage);
        QCOMPARE(clicks, 1);
        QCOMPARE(item->geometry(), QRect(1200, 12, 1, 1));
        // A right click opens the panel too; the item has no menu of its own.
        callItem(service, QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("ContextMenu"),
                 {40, 790});
        QCOMPARE(clicks, 2);
        QCOMPARE(item->geometry(), QRect(40, 790, 1, 1));
    }
};

QTEST_MAIN(StatusNotifierItemTest)
#include "StatusNotifierItemTest.moc"
