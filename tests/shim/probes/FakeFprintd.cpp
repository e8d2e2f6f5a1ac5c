// A stand-in for the fingerprint service on a private system bus: one reader with the
// given enrolled fingers, whose every verification ends with the given result. It
// prints the calls it receives.
//
//   ovl_fake_fprintd FINGER[,FINGER...] match|no-match

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QTimer>

#include <cstdio>

namespace {

const QString kDevicePath = QStringLiteral("/net/reactivated/Fprint/Device/0");

class Reader : public QDBusVirtualObject {
public:
    Reader(QStringList fingers, QString result) : m_fingers(std::move(fingers)), m_result(std::move(result))
    {
    }

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        std::printf("%s\n", qPrintable(member));
        std::fflush(stdout);
        QDBusConnection bus(connection);
        if (member == QLatin1String("GetDefaultDevice")) {
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(kDevicePath))));
        } else if (member == QLatin1String("ListEnrolledFingers")) {
            bus.send(message.createReply(m_fingers));
        } else if (member == QLatin1String("VerifyStart")) {
            bus.send(message.createReply());
            QTimer::singleShot(300, [bus, this]() mutable {
                QDBusMessage status =
                    QDBusMessage::createSignal(kDevicePath, QStringLiteral("net.reactivated.Fprint.Device"),
                                               QStringLiteral("VerifyStatus"));
                status << m_result << true;
                bus.send(status);
            });
        } else {
            bus.send(message.createReply());
        }
        return true;
    }

private:
    QStringList m_fingers;
    QString m_result;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    Reader reader(args.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts),
                  QStringLiteral("verify-") + args.value(2, QStringLiteral("match")));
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
