// A stand-in for the desktop's screen saver on the session bus: it takes the name
// org.freedesktop.ScreenSaver, prints "ready", and after the given delay announces
// that the screen locked (ActiveChanged true), then ends. With "sleep" it stands in
// for the login manager on the system bus instead and announces the coming sleep
// (PrepareForSleep true).
//
//   ovl_fake_screensaver DELAY_MS [sleep]

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int delay = app.arguments().value(1, QStringLiteral("1000")).toInt();
    const bool sleep = app.arguments().value(2) == QLatin1String("sleep");
    QDBusConnection bus = sleep ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
    if (!bus.registerService(sleep ? QStringLiteral("org.freedesktop.login1")
                                   : QStringLiteral("org.freedesktop.ScreenSaver"))) {
        std::printf("error: name taken\n");
        return 2;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    QTimer::singleShot(delay, [&] {
        QDBusMessage signal =
            sleep ? QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                               QStringLiteral("org.freedesktop.login1.Manager"),
                                               QStringLiteral("PrepareForSleep"))
                  : QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                               QStringLiteral("org.freedesktop.ScreenSaver"),
                                               QStringLiteral("ActiveChanged"));
        signal << true;
        bus.send(signal);
        std::printf("locked\n");
        std::fflush(stdout);
        QTimer::singleShot(500, &app, &QCoreApplication::quit);
    });
    return app.exec();
}
