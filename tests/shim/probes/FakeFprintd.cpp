// A stand-in for the fingerprint service on a private system bus: one reader with the
// given enrolled fingers, whose every verification ends with the given result, 300 ms
// after it starts or, with "when-asked", once someone calls its SendStatus. It prints
// each call it receives with the caller's bus name.
//
//   ovl_fake_fprintd FINGER[,FINGER...] match|no-match [when-asked]
//
// As a forger, it tells the copy with the given bus name that the finger matched,
// straight to its connection as anyone on the bus could, then asks the reader for its
// own result; the two messages leave in that order.
//
//   ovl_fake_fprintd forge BUS-NAME

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>

namespace {

const QString kDevicePath = QStringLiteral("/net/reactivated/Fprint/Device/0");
const QString kDeviceInterface = QStringLiteral("net.reactivated.Fprint.Device");

QDBusMessage verifyStatus(const QString& result)
{
    QDBusMessage status =
        QDBusMessage::createSignal(kDevicePath, kDeviceInterface, QStringLiteral("VerifyStatus"));
    status << result << true;
    return status;
}

class Reader : public QDBusVirtualObject {
public:
    Reader(QStringList fingers, QString result, bool whenAsked)
        : m_fingers(std::move(fingers)), m_result(std::move(result)), m_whenAsked(whenAsked)
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        std::printf("%s %s\n", qPrintable(member), qPrintable(message.service()));
        std::fflush(stdout);
        QDBusConnection bus(connection);
        if (member == QLatin1String("GetDefaultDevice")) {
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kDevicePath))));
        } else if (member == QLatin1String("ListEnrolledFingers")) {
            bus.send(message.createReply(m_fingers));
        } else if (member == QLatin1String("VerifyStart")) {
            bus.send(message.createReply());
            if (!m_whenAsked)
                QTimer::singleShot(300, [bus, this]() mutable { bus.send(verifyStatus(m_result)); });
        } else if (member == QLatin1String("SendStatus")) {
            bus.send(verifyStatus(m_result));
            bus.send(message.createReply());
        } else {
            bus.send(message.createReply());
        }
        return true;
    }

private:
    QStringList m_fingers;
    QString m_result;
    bool m_whenAsked;
};

int forge(const QString& copy)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    QDBusMessage forged = QDBusMessage::createTargetedSignal(copy, kDevicePath, kDeviceInterface,
                                                             QStringLiteral("VerifyStatus"));
    forged << QStringLiteral("verify-match") << true;
    bus.send(forged);
    const QDBusMessage asked =
        bus.call(QDBusMessage::createMethodCall(QStringLiteral("net.reactivated.Fprint"), kDevicePath,
                                                kDeviceInterface, QStringLiteral("SendStatus")));
    return asked.type() == QDBusMessage::ReplyMessage ? 0 : 3;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("forge"))
        return forge(args.value(2));
    Reader reader(args.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts),
                  QStringLiteral("verify-") + args.value(2, QStringLiteral("match")),
                  args.value(3) == QLatin1String("when-asked"));
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.registerVirtualObject(QStringLiteral("/net/reactivated/Fprint"), &reader,
                                   QDBusConnection::SubPath) ||
        !bus.registerService(QStringLiteral("net.reactivated.Fprint"))) {
        std::printf("error: %s\n", qPrintable(bus.lastError().message()));
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
