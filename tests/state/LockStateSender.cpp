// Sends one lock-state report on the session bus, as a copy's runtime library does,
// says "sent", and stays connected until it is ended, so the receiver can still ask
// the bus which process sent it. Without an argument it reports its Space (the
// OVL_SPACE_ID it was started with) locked, as the app of a locked copy would.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 2)
        return 2;
    const QString state =
        argc == 2 ? QString::fromUtf8(argv[1]) : qEnvironmentVariable("OVL_SPACE_ID") + "|locked";
    QDBusMessage signal =
        QDBusMessage::createSignal(QStringLiteral("/com/quillfen/Ombrivel"),
                                   QStringLiteral("com.quillfen.Ombrivel"), QStringLiteral("lockState"));
    signal << state;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.send(signal))
        return 1;
    // A round trip to the bus: the signal went out before it.
    bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    std::printf("sent\n");
    std::fflush(stdout);
    return app.exec();
}
