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

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSocketNotifier>

#include <cstdio>
#include <cstring>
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

int serveOnBus(QCoreApplication& app, const QString& name)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    Receiver receiver;
    if (!bus.registerVirtualObject(QStringLiteral("/"), &receiver)) {
        say(QStringLiteral("failed to serve"));
        return 2;
    }
    say(QStringLiteral("claimed ") + name);
    return app.exec();
}

int fixedName(QCoreApplication& app, const QString& name, const QString& file)
{
    if (!QDBusConnection::sessionBus().registerService(name))
        return handTo(name, file);
    return serveOnBus(app, name);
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
    return serveOnBus(app, prefix);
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
    say(QStringLiteral("listening ") + name);
    return app.exec();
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
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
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
