/*
 * Carries named messages between processes as signals on the session bus. A name must begin with a
 * fixed prefix; what follows becomes the signal's member, under one path and interface that
 * posting and observing share. For each signal an observer's receiver first asks the bus for the
 * sender's process id and calls the handler when the answer comes, so observing needs a running
 * event loop.
 */
#include "platform/DistributedNotifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace ovl::platform {

namespace {

const QString kPrefix = QStringLiteral("com.quillfen.Ombrivel.");
const QString kPath = QStringLiteral("/com/quillfen/Ombrivel");
const QString kInterface = QStringLiteral("com.quillfen.Ombrivel");

// With the prefix in front, "com.quillfen.Ombrivel.Ping" gives "Ping"; the bare prefix or a
// foreign name gives nothing.
std::optional<QString> memberOf(const QString& name)
{
    if (!name.startsWith(kPrefix) || name.size() == kPrefix.size())
        return std::nullopt;
    return name.mid(kPrefix.size());
}

// Receives the bus signals of one name and asks the bus which process sent each. The
// answers of the bus come in the order the questions went out, so the handler hears
// the messages in the order they were sent.
class NotificationReceiver : public QObject {
    Q_OBJECT

public:
    NotificationReceiver(QDBusConnection bus, DistributedNotificationHandler handler, QObject* parent)
        : QObject(parent), m_bus(std::move(bus)), m_handler(std::move(handler))
    {
    }

public slots:
    void received(const QDBusMessage& message)
    {
        const QList<QVariant> arguments = message.arguments();
        // Only the shape that postDistributedNotification sends, a single string, is passed on.
        if (arguments.size() != 1 || arguments.front().typeId() != QMetaType::QString)
            return;
        const QString object = arguments.front().toString();
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetConnectionUnixProcessID"));
        // For a received signal, service() is the sender's unique name on the bus.
        ask << message.service();
        // As a child of the receiver, a pending question goes away with it, and the handler isn't
        // called afterwards.
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, object](QDBusPendingCallWatcher* w) {
                    w->deleteLater();
                    QDBusPendingReply<uint> reply = *w;
                    std::optional<pid_t> sender;
                    // The question fails when the sender has already left the bus. The handler
                    // still gets the message, then without a process id.
                    if (reply.isValid() && reply.value() > 0)
                        sender = pid_t(reply.value());
                    m_handler(object, sender);
                });
    }

private:
    QDBusConnection m_bus;
    DistributedNotificationHandler m_handler;
};

} // namespace

bool postDistributedNotification(const QString& name, const QString& object)
{
    const auto member = memberOf(name);
    if (!member)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, *member);
    signal << object;
    // True means the signal was queued for sending, not that someone received it.
    return bus.send(signal);
}

// The receiver belongs to context, so observing ends when context is destroyed. Each call adds a
// receiver: observing a name twice runs handlers twice for one signal.
bool observeDistributedNotification(const QString& name, QObject* context,
                                    DistributedNotificationHandler handler)
{
    const auto member = memberOf(name);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!member || !context || !bus.isConnected())
        return false;
    auto* receiver = new NotificationReceiver(bus, std::move(handler), context);
    // The match rule is in place with the bus when connect returns.
    if (!bus.connect(QString(), kPath, kInterface, *member, receiver, SLOT(received(QDBusMessage)))) {
        // Without this the unused receiver would stay until context goes.
        delete receiver;
        return false;
    }
    return true;
}

} // namespace ovl::platform

#include "DistributedNotifications.moc"
