// A Qt program standing in for a copied app: it posts notifications through Qt's D-Bus
// module (libdbus underneath) and, like Qt's keychain helpers, reaches libsecret by
// opening it at run time. Each command prints what the app saw.
//
//   notify SUMMARY | notify-async SUMMARY     a call to the notification server
//   store SERVICE ACCOUNT SECRET | lookup SERVICE ACCOUNT

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusPendingReply>
#include <QVariantMap>

#include <cstdio>
#include <dlfcn.h>

namespace {

int printReply(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage) {
        std::printf("error notify: %s\n", qPrintable(reply.errorMessage()));
        return 2;
    }
    std::printf("notified id=%u\n", reply.arguments().value(0).toUInt());
    return 0;
}

QList<QVariant> notifyArguments(const QString& summary)
{
    // Hints of the app's own, which reach the server as they were given.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("qtprobe")},
                            {QStringLiteral("urgency"), QVariant::fromValue(uchar(1))}};
    return {QStringLiteral("qtprobe"), 0u, QString(), summary, QString(), QStringList(), hints, -1};
}

// libsecret through its variadic entry points, found at run time as a keychain
// helper does; only the few used here.
struct Secrets {
    struct Schema {
        const char* name;
        int flags;
        struct {
            const char* name;
            int type;
        } attributes[32];
        int reserved;
        void* reserved1[7];
    };
    using Store = int (*)(const Schema*, const char*, const char*, const char*, void*, void**, ...);
    using Lookup = char* (*)(const Schema*, void*, void**, ...);
    Store store = nullptr;
    Lookup lookup = nullptr;

    Secrets()
    {
        void* library = dlopen("libsecret-1.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        store = reinterpret_cast<Store>(dlsym(library, "secret_password_store_sync"));
        lookup = reinterpret_cast<Lookup>(dlsym(library, "secret_password_lookup_sync"));
    }
};

const Secrets::Schema kSchema = {
    "com.example.Probe", 0, {{"service", 0}, {"account", 0}, {nullptr, 0}}, 0, {}};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    const QByteArray first = args.value(1).toUtf8();
    const QByteArray second = args.value(2).toUtf8();
    const QByteArray third = args.value(3).toUtf8();

    if (command.startsWith(QLatin1String("notify"))) {
        QDBusInterface server(QStringLiteral("org.freedesktop.Notifications"),
                              QStringLiteral("/org/freedesktop/Notifications"),
                              QStringLiteral("org.freedesktop.Notifications"), QDBusConnection::sessionBus());
        if (command == QLatin1String("notify"))
            return printReply(server.callWithArgumentList(QDBus::Block, QStringLiteral("Notify"),
                                                          notifyArguments(args.value(1))));
        QDBusPendingCall call =
            server.asyncCallWithArgumentList(QStringLiteral("Notify"), notifyArguments(args.value(1)));
        call.waitForFinished();
        return printReply(call.reply());
    }

    Secrets secrets;
    if (!secrets.store || !secrets.lookup) {
        std::printf("error: no libsecret\n");
        return 2;
    }
    if (command == QLatin1String("store")) {
        void* error = nullptr;
        const int stored =
            secrets.store(&kSchema, "default", "qtprobe", third.constData(), nullptr, &error, "service",
                          first.constData(), "account", second.constData(), nullptr);
        std::printf(stored ? "stored\n" : "error store\n");
        return stored ? 0 : 2;
    }
    if (command == QLatin1String("lookup")) {
        void* error = nullptr;
        char* secret = secrets.lookup(&kSchema, nullptr, &error, "service", first.constData(), "account",
                                      second.constData(), nullptr);
        if (secret)
            std::printf("found %s\n", secret);
        else
            std::printf("none\n");
        return 0;
    }
    std::fprintf(stderr, "unknown command\n");
    return 64;
}
