/*
 * Lets one process own the service name on the session bus and has later ones hand their requests
 * to it. claimOrForward tries to take the name: on success it puts up the adaptor for the
 * desktop's application interface, otherwise it forwards its arguments as Activate, Open or
 * ActivateAction and returns false. In the owner, the adaptor turns these calls into signals of
 * SingleInstance. If answerWhenSettled was given a function, the replies to Open and
 * ActivateAction wait until that function calls back.
 */
#include "platform/SingleInstance.h"

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace ovl::platform {

namespace {

constexpr const char* kApplicationInterface = "org.freedesktop.Application";

// The texts of an action's parameters: texts, and lists of texts taken apart; any
// other value is skipped.
QStringList textsOf(const QVariantList& parameters)
{
    QStringList texts;
    for (QVariant value : parameters) {
        // A parameter may arrive wrapped in a variant, with a list inside it still undecoded, so
        // the wrapper comes off first and the signature is checked before decoding.
        if (value.userType() == qMetaTypeId<QDBusVariant>())
            value = qvariant_cast<QDBusVariant>(value).variant();
        if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = qvariant_cast<QDBusArgument>(value);
            if (argument.currentSignature() == QLatin1String("as"))
                texts << qdbus_cast<QStringList>(argument);
        } else if (value.userType() == QMetaType::QStringList) {
            texts << value.toStringList();
        } else if (value.userType() == QMetaType::QString) {
            texts << value.toString();
        }
    }
    return texts;
}

// The desktop's standard application interface on our object path.
class ApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    ApplicationAdaptor(SingleInstance* owner, QStringList actions)
        : QDBusAbstractAdaptor(owner), m_owner(owner), m_actions(std::move(actions))
    {
    }

public slots:
    void Activate(const QVariantMap& platformData)
    {
        emit m_owner->activateRequested(ActivationToken::fromPlatformData(platformData));
    }
    void Open(const QStringList& uris, const QVariantMap& platformData)
    {
        // Emitted first, so that work begun in directly connected slots is already under way when
        // answerOnceSettled asks to hear of its end.
        emit m_owner->openRequested(uris, ActivationToken::fromPlatformData(platformData));
        m_owner->answerOnceSettled();
    }
    void ActivateAction(const QString& name, const QVariantList& parameters, const QVariantMap& platformData)
    {
        if (!m_actions.contains(name)) {
            // The bus knows the call through the object the adaptor serves.
            m_owner->sendErrorReply(QDBusError::InvalidArgs,
                                    QStringLiteral("There is no action \u201c%1\u201d.").arg(name));
            return;
        }
        emit m_owner->actionRequested(name, textsOf(parameters),
                                      ActivationToken::fromPlatformData(platformData));
        m_owner->answerOnceSettled();
    }

private:
    SingleInstance* m_owner;
    QStringList m_actions;
};

} // namespace

SingleInstance::SingleInstance(QStringList actions, QObject* parent)
    : QObject(parent), m_actions(std::move(actions))
{
}

void SingleInstance::answerWhenSettled(std::function<void(Answer)> settled)
{
    m_settled = std::move(settled);
}

void SingleInstance::answerOnceSettled()
{
    if (!m_settled || !calledFromDBus())
        return;
    // Has to happen before the slot returns, or Qt would reply by itself. The callback holds its
    // own connection and message, because the call's context is gone by the time it runs.
    setDelayedReply(true);
    m_settled([connection = connection(), call = message()] { connection.send(call.createReply()); });
}

QStringList SingleInstance::toUris(const QStringList& arguments)
{
    QStringList uris;
    for (const QString& argument : arguments) {
        const QUrl url(argument, QUrl::StrictMode);
        // A file that exists is a file even when its name holds a colon.
        const bool isUrl = !QFileInfo::exists(argument) && url.isValid() && url.scheme().size() > 1;
        uris << (isUrl ? argument
                       : QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument)).toString());
    }
    return uris;
}

bool SingleInstance::claimOrForward(const QStringList& arguments, const ActivationToken& token,
                                    const QString& action)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a session bus there is nobody to forward to, so the process carries on as the
    // instance.
    if (!bus.isConnected())
        return true;
    // Without queuing, a process that loses learns so at once and does not inherit the name later,
    // after forwarding its arguments.
    const auto reply = bus.interface()->registerService(QString::fromLatin1(kServiceName),
                                                        QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        new ApplicationAdaptor(this, m_actions);
        // Registered with the adaptor already attached, so that a call reaching the object finds
        // its interface.
        bus.registerObject(QString::fromLatin1(kObjectPath), this);
        return true;
    }

    QDBusMessage message;
    // Tested before the arguments, so an action without any is still sent as an action, with an
    // empty list.
    if (!action.isEmpty()) {
        message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
            QString::fromLatin1(kApplicationInterface), QStringLiteral("ActivateAction"));
        message << action << QVariantList{QVariant(toUris(arguments))} << token.platformData();
    } else if (arguments.isEmpty()) {
        message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
            QString::fromLatin1(kApplicationInterface), QStringLiteral("Activate"));
        message << token.platformData();
    } else {
        message = QDBusMessage::createMethodCall(
            QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath),
            QString::fromLatin1(kApplicationInterface), QStringLiteral("Open"));
        message << toUris(arguments) << token.platformData();
    }
    // Blocks for at most ten seconds, so the caller can exit on false once the message is
    // delivered; an owner that delays its reply keeps this process waiting too.
    bus.call(message, QDBus::Block, 10000);
    return false;
}

} // namespace ovl::platform

#include "SingleInstance.moc"
