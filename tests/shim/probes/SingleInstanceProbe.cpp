// Qt programs that keep to one instance the ways desktop apps do, standing in for
// copied apps. Each hands its file to the instance it finds running, or becomes that
// instance and prints every file handed to it.
//
//   bus NAME FILE       claims a fixed session-bus name; a second start calls it
//   prefix PREFIX FILE  lists the bus's names and calls the first PREFIX-…; without
//                       one, claims PREFIX-<process id>
//   socket NAME FILE    connects to a local server of that name; without one, listens
//   abstract NAME FILE  the same on an abstract socket whose address fills the whole
//                       socket address, padded with zero bytes, as many programs give it
//   hand NAME FILE      calls NAME with the file at once, as a program handing a link
//                       to its running instance does
//   child ARGS…         runs itself with ARGS as a program it starts, prints its output
//   to-child KIND NAME FILE  starts itself as a program it starts, serving NAME the
//                       way of KIND ("socket" or "bus"), and hands the file to it there
//   browser [FLAGS…] FILE  keeps to one instance per profile as browser engines do: a
//                       local socket named after the profile folder (--user-data-dir=,
//                       else ~/.config/probe-browser); with --password-store=basic its
//                       secret is a file in the profile, not in the keyring
//
// With --desktop-app before the command the program also behaves as a desktop app:
// every start looks up the app's secret and prints it ("secret …" or "secret none");
// the instance that serves stores its first FILE as that secret, posts a notification
// with it as the summary and shows a white window ("window normal 0x<id>").

// GLib's headers name members "signals", which Qt defines as a keyword: they come first.
#include <libsecret/secret.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QProcess>
#include <QRasterWindow>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr const char* kInterface = "org.example.SingleInstance";

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// What --desktop-app adds: the app's secret, its notification and its window.
struct DesktopApp {
    bool on = false;
    // The file holding the secret instead of the keyring (a browser's basic store).
    QString secretFile;
    std::unique_ptr<QRasterWindow> window;
};
DesktopApp gDesktopApp;

const SecretSchema kSchema = {"com.example.SingleInstance",
                              SECRET_SCHEMA_NONE,
                              {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                               {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
                              0,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr,
                              nullptr};

void lookUpSecret()
{
    if (!gDesktopApp.on)
        return;
    QString secret;
    if (!gDesktopApp.secretFile.isEmpty()) {
        QFile file(gDesktopApp.secretFile);
        if (file.open(QIODevice::ReadOnly))
            secret = QString::fromUtf8(file.readAll());
    } else if (gchar* found = secret_password_lookup_sync(&kSchema, nullptr, nullptr, "service",
                                                          "Probe Desktop", "account", "user", nullptr)) {
        secret = QString::fromUtf8(found);
        secret_password_free(found);
    }
    say(QStringLiteral("secret ") + (secret.isEmpty() ? QStringLiteral("none") : secret));
}

void storeSecret(const QString& secret)
{
    if (!gDesktopApp.secretFile.isEmpty()) {
        QFile file(gDesktopApp.secretFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(secret.toUtf8()) != secret.toUtf8().size())
            say(QStringLiteral("failed to store the secret"));
        return;
    }
    GError* error = nullptr;
    if (!secret_password_store_sync(&kSchema, SECRET_COLLECTION_DEFAULT, "probe", secret.toUtf8().constData(),
                                    nullptr, &error, "service", "Probe Desktop", "account", "user",
                                    nullptr)) {
        say(QStringLiteral("failed to store the secret: ") +
            QString::fromUtf8(error ? error->message : "no error"));
        g_clear_error(&error);
    }
}

void notify(const QString& summary)
{
    QDBusInterface server(QStringLiteral("org.freedesktop.Notifications"),
                          QStringLiteral("/org/freedesktop/Notifications"),
                          QStringLiteral("org.freedesktop.Notifications"));
    const QDBusMessage reply = server.callWithArgumentList(
        QDBus::Block, QStringLiteral("Notify"),
        {QStringLiteral("probe"), 0u, QString(), summary, QString(), QStringList(), QVariantMap(), -1});
    if (reply.type() != QDBusMessage::ReplyMessage)
        say(QStringLiteral("failed to notify: ") + reply.errorMessage());
}

class WhiteWindow : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(QPoint(), size()), Qt::white); }
};

// The instance that serves, once it does.
void becomeTheInstance(const QString& file)
{
    if (!gDesktopApp.on)
        return;
    storeSecret(file);
    notify(file);
    gDesktopApp.window = std::make_unique<WhiteWindow>();
    gDesktopApp.window->setTitle(QStringLiteral("Probe"));
    gDesktopApp.window->resize(300, 200);
    gDesktopApp.window->show();
    say(QStringLiteral("window normal 0x") + QString::number(gDesktopApp.window->winId(), 16));
}

// The running instance: prints every file handed to it.
class Receiver : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.member() != QLatin1String("open"))
            return false;
        say(QStringLiteral("opened ") + message.arguments().value(0).toString());
        connection.send(message.createReply());
        return true;
    }
};

int handTo(const QString& name, const QString& file)
{
    QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/"), QLatin1String(kInterface),
                                                       QStringLiteral("open"));
    call << file;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        say(QStringLiteral("failed ") + reply.errorMessage());
        return 2;
    }
    say(QStringLiteral("handed ") + file);
    return 0;
}

int serveOnBus(QCoreApplication& app, const QString& name, const QString& file)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    Receiver receiver;
    if (!bus.registerVirtualObject(QStringLiteral("/"), &receiver)) {
        say(QStringLiteral("failed to serve"));
        return 2;
    }
    becomeTheInstance(file);
    say(QStringLiteral("claimed ") + name);
    return app.exec();
}

int fixedName(QCoreApplication& app, const QString& name, const QString& file)
{
    if (!QDBusConnection::sessionBus().registerService(name))
        return handTo(name, file);
    return serveOnBus(app, name, file);
}

int byPrefix(QCoreApplication& app, const QString& prefix, const QString& file)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    const QStringList names = bus->registeredServiceNames().value();
    for (const QString& name : names)
        if (name.startsWith(prefix + QLatin1Char('-')))
            return handTo(name, file);
    const QString own = prefix + QLatin1Char('-') + QString::number(getpid());
    if (!QDBusConnection::sessionBus().registerService(own)) {
        say(QStringLiteral("failed to claim ") + own);
        return 2;
    }
    return serveOnBus(app, prefix, file);
}

int localSocket(QCoreApplication& app, const QString& name, const QString& file)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(2000)) {
        socket.write(file.toUtf8() + '\n');
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
        say(QStringLiteral("handed ") + file);
        return 0;
    }
    QLocalServer::removeServer(name);
    QLocalServer server;
    if (!server.listen(name)) {
        say(QStringLiteral("failed to listen: ") + server.errorString());
        return 2;
    }
    QObject::connect(&server, &QLocalServer::newConnection, [&server] {
        QLocalSocket* client = server.nextPendingConnection();
        QObject::connect(client, &QLocalSocket::readyRead, client, [client] {
            while (client->canReadLine())
                say(QStringLiteral("opened ") + QString::fromUtf8(client->readLine()).trimmed());
        });
        QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    });
    becomeTheInstance(file);
    say(QStringLiteral("listening ") + name);
    return app.exec();
}

// One instance per profile folder; the flags a browser's copy is started with pick it.
int browser(QCoreApplication& app, const QStringList& args)
{
    QString profile = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config")) +
                      QStringLiteral("/probe-browser");
    bool basicStore = false;
    QString file;
    for (const QString& arg : args) {
        if (arg.startsWith(QLatin1String("--user-data-dir=")))
            profile = arg.mid(16);
        else if (arg == QLatin1String("--password-store=basic"))
            basicStore = true;
        else if (!arg.startsWith(QLatin1String("--")) && file.isEmpty())
            file = arg;
    }
    QDir().mkpath(profile);
    if (basicStore)
        gDesktopApp.secretFile = profile + QStringLiteral("/Login Data");
    lookUpSecret();
    const QByteArray key =
        QCryptographicHash::hash(QDir(profile).absolutePath().toUtf8(), QCryptographicHash::Sha1);
    return localSocket(app, QStringLiteral("probe-browser-") + QString::fromLatin1(key.toHex().left(12)),
                       file);
}

// The whole socket address, the name after its leading zero byte and zeros after it.
sockaddr_un paddedAbstractAddress(const QString& name)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = name.toUtf8().left(sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return address;
}

int abstractSocket(QCoreApplication& app, const QString& name, const QString& file)
{
    const sockaddr_un address = paddedAbstractAddress(name);
    const auto* generic = reinterpret_cast<const sockaddr*>(&address);
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client >= 0 && connect(client, generic, sizeof address) == 0) {
        const QByteArray line = file.toUtf8() + '\n';
        const bool written =
            write(client, line.constData(), static_cast<std::size_t>(line.size())) == line.size();
        close(client);
        say(QLatin1String(written ? "handed " : "failed to hand ") + file);
        return written ? 0 : 2;
    }
    if (client >= 0)
        close(client);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (server < 0 || bind(server, generic, sizeof address) != 0 || listen(server, 8) != 0) {
        say(QStringLiteral("failed to listen: ") + QString::fromLocal8Bit(std::strerror(errno)));
        return 2;
    }
    QSocketNotifier incoming(server, QSocketNotifier::Read);
    QObject::connect(&incoming, &QSocketNotifier::activated, [server] {
        const int peer = accept(server, nullptr, nullptr);
        if (peer < 0)
            return;
        QByteArray text;
        char buffer[256];
        for (ssize_t got; (got = read(peer, buffer, sizeof buffer)) > 0;)
            text.append(buffer, got);
        close(peer);
        for (const QByteArray& line : text.split('\n'))
            if (!line.isEmpty())
                say(QStringLiteral("opened ") + QString::fromUtf8(line));
    });
    say(QStringLiteral("listening ") + name);
    return app.exec();
}

// The app reaching a local server or bus name that a program it started serves.
int toChild(const QString& kind, const QString& name, const QString& file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setReadChannel(QProcess::StandardOutput);
    child.start(QCoreApplication::applicationFilePath(), {kind, name, QStringLiteral("none")});
    const auto nextLine = [&child]() -> QByteArray {
        while (!child.canReadLine())
            if (!child.waitForReadyRead(5000))
                return {};
        return child.readLine().trimmed();
    };
    const QByteArray ready = nextLine();
    if (!ready.startsWith("listening ") && !ready.startsWith("claimed ")) {
        say(QStringLiteral("failed: the child does not serve"));
        return 2;
    }
    int status = 0;
    if (kind == QLatin1String("bus")) {
        QDBusMessage call = QDBusMessage::createMethodCall(name, QStringLiteral("/"),
                                                           QLatin1String(kInterface), QStringLiteral("open"));
        call << file;
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            say(QStringLiteral("child ") + QString::fromUtf8(nextLine()));
        } else {
            say(QStringLiteral("failed ") + reply.errorMessage());
            status = 2;
        }
        child.kill();
        child.waitForFinished(5000);
        return status;
    }
    QLocalSocket socket;
    socket.connectToServer(name);
    if (socket.waitForConnected(2000)) {
        socket.write(file.toUtf8() + '\n');
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
        say(QStringLiteral("child ") + QString::fromUtf8(nextLine()));
    } else {
        say(QStringLiteral("failed ") + socket.errorString());
        status = 2;
    }
    child.kill();
    child.waitForFinished(5000);
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    gDesktopApp.on = argc > 1 && std::strcmp(argv[1], "--desktop-app") == 0;
    const std::unique_ptr<QCoreApplication> application =
        gDesktopApp.on ? std::make_unique<QGuiApplication>(argc, argv)
                       : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication& app = *application;
    const QStringList args = app.arguments().mid(gDesktopApp.on ? 2 : 1);
    const QString command = args.value(0);
    if (command == QLatin1String("browser"))
        return browser(app, args.mid(1));
    lookUpSecret();
    if (command == QLatin1String("bus"))
        return fixedName(app, args.value(1), args.value(2));
    if (command == QLatin1String("prefix"))
        return byPrefix(app, args.value(1), args.value(2));
    if (command == QLatin1String("child")) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), args.mid(1));
        child.waitForFinished(10000);
        return child.exitCode();
    }
    if (command == QLatin1String("hand"))
        return handTo(args.value(1), args.value(2));
    if (command == QLatin1String("socket"))
        return localSocket(app, args.value(1), args.value(2));
    if (command == QLatin1String("to-child"))
        return toChild(args.value(1), args.value(2), args.value(3));
    if (command == QLatin1String("abstract"))
        return abstractSocket(app, args.value(1), args.value(2));
    std::fprintf(stderr, "unknown command\n");
    return 64;
}
