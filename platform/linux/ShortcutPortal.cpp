/*
 * Registers global shortcuts with the desktop through the GlobalShortcuts portal on D-Bus and
 * reports when one is pressed. The constructor asks for the interface's version, onVersion opens a
 * session, and onSessionResponse marks the portal ready and sends the list that bind may have left
 * waiting. Each request is answered by a Response signal on its own path, so its slot is connected
 * before the call goes out. One bind request runs at a time: bind records the newest list, and
 * onBindResponse sends it if it differs from the one just answered.
 */
#include "platform/ShortcutPortal.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>

#include <xcb/xproto.h>
#include <xkbcommon/xkbcommon.h>

#include <array>

namespace {

// One shortcut as the portal passes it: a(sa{sv}).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

// The order of the fields is the wire format, so it must stay the same here and in the reader
// below.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)

namespace ovl::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequestInterface = QStringLiteral("org.freedesktop.portal.Request");
// A desktop that lets the user confirm the shortcuts may take its time.
constexpr int kCallTimeout = 25000;

QDBusMessage portalCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

void registerTypes()
{
    // Qt cannot marshal the shortcut list into a call until both types are registered; the static
    // does this once, however many portals are made.
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    (void)registered;
}

} // namespace

ShortcutPortal::ShortcutPortal(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    registerTypes();
    if (!m_bus.isConnected()) {
        m_state = State::Unavailable;
        return;
    }
    // The interface is there only where a backend of the desktop implements it.
    QDBusMessage get = QDBusMessage::createMethodCall(
        kService, kPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kInterface << QStringLiteral("version");
    // With this object as its parent the watcher dies with it, so a late answer cannot reach a
    // destroyed portal.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kCallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        onVersion(call->reply());
    });
}

ShortcutPortal::~ShortcutPortal() = default;

void ShortcutPortal::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void ShortcutPortal::onVersion(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        setState(State::Unavailable);
        return;
    }
    openSession();
}

QString ShortcutPortal::nextToken()
{
    // A new token for each request keeps the request paths apart, so an answer cannot be taken for
    // that of another request.
    return QStringLiteral("ombrivel%1").arg(++m_tokens);
}

QString ShortcutPortal::requestPath(const QString& token) const
{
    // The portal's rule for request paths: the bus name loses its leading colon and its dots
    // become underscores. From :1.42 and the token ombrivel3 comes
    // /org/freedesktop/portal/desktop/request/1_42/ombrivel3.
    QString sender = m_bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    return kPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

void ShortcutPortal::openSession()
{
    setState(State::Opening);
    m_bus.connect(QString(), kPath, kInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
    const QString token = nextToken();
    // The answer comes as a signal on the request's path, which is known in advance:
    // listening starts before the call, so the answer cannot slip past.
    m_bus.connect(QString(), requestPath(token), kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onSessionResponse(uint, QVariantMap)));
    QDBusMessage call = portalCall(QStringLiteral("CreateSession"));
    call << QVariantMap{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("session_handle_token"), QStringLiteral("ombrivel")}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        // A call that succeeds has merely been accepted; its outcome arrives in onSessionResponse.
        if (pending->isError())
            setState(State::Unavailable);
    });
}

void ShortcutPortal::onSessionResponse(uint response, const QVariantMap& results)
{
    m_bus.disconnect(QString(), QString(), kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onSessionResponse(uint, QVariantMap)));
    // An object path in newer portals, a string in older ones.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    m_session = handle.canConvert<QDBusObjectPath>() && handle.userType() == qMetaTypeId<QDBusObjectPath>()
                    ? handle.value<QDBusObjectPath>().path()
                    : handle.toString();
    if (response != 0 || m_session.isEmpty()) {
        setState(State::Unavailable);
        return;
    }
    // A directly connected listener may call bind from this signal, which sends its list at once;
    // the sendBind below then finds the same list already sent and returns.
    setState(State::Ready);
    if (m_hasWanted)
        sendBind();
}

void ShortcutPortal::bind(const std::vector<Shortcut>& shortcuts)
{
    // Kept even when it cannot be sent yet: onSessionResponse sends it once the session is ready,
    // onBindResponse once the running request is answered. A list replaced in the meantime is not
    // sent.
    m_wanted = shortcuts;
    m_hasWanted = true;
    if (m_state == State::Ready && !m_binding)
        sendBind();
}

void ShortcutPortal::sendBind()
{
    // An unchanged list is not sent twice, which spares the user another confirmation where the
    // desktop asks for one. m_hasSent tells an empty list that was sent from no list sent at all.
    if (m_hasSent && m_sent == m_wanted)
        return;
    m_binding = true;
    m_sent = m_wanted;
    m_hasSent = true;
    PortalShortcuts list;
    for (const Shortcut& shortcut : m_sent)
        list.append({shortcut.id,
                     {{QStringLiteral("description"), shortcut.description},
                      {QStringLiteral("preferred_trigger"), shortcut.preferredTrigger}}});
    const QString token = nextToken();
    m_bus.connect(QString(), requestPath(token), kRequestInterface, QStringLiteral("Response"), this,
                  SLOT(onBindResponse(uint, QVariantMap)));
    QDBusMessage call = portalCall(QStringLiteral("BindShortcuts"));
    call << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariant::fromValue(list) << QString()
         << QVariantMap{{QStringLiteral("handle_token"), token}};
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeout), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        // A failed call may bring no Response signal, so it is handled as a refusal here;
        // otherwise m_binding would stay set and hold back later lists.
        if (pending->isError())
            onBindResponse(2, {});
    });
}

void ShortcutPortal::onBindResponse(uint response, const QVariantMap& results)
{
    m_bus.disconnect(QString(), QString(), kRequestInterface, QStringLiteral("Response"), this,
                     SLOT(onBindResponse(uint, QVariantMap)));
    // With no request under way an answer is dropped, such as one that follows a failure the
    // watcher has already reported.
    if (!m_binding)
        return;
    m_binding = false;
    std::map<QString, QString> triggers;
    const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
    if (shortcuts.canConvert<QDBusArgument>()) {
        for (const PortalShortcut& shortcut : qdbus_cast<PortalShortcuts>(shortcuts.value<QDBusArgument>()))
            triggers[shortcut.id] =
                shortcut.properties.value(QStringLiteral("trigger_description")).toString();
    }
    if (response != 0)
        m_hasSent = false; // asked again with the next list
    // m_binding is already cleared, so a listener may call bind from this signal. If that sends a
    // new list, m_sent equals m_wanted again and the check below sends nothing more.
    emit bound(response, triggers);
    // The list changed while the desktop was answering.
    if (m_sent != m_wanted)
        sendBind();
}

void ShortcutPortal::onActivated(const QDBusMessage& signal)
{
    const QList<QVariant> arguments = signal.arguments();
    if (arguments.size() < 2)
        return;
    // Signals for other sessions are dropped. The second test matters before a session exists: an
    // argument that is no object path yields an empty path, which would equal the empty m_session.
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_session || m_session.isEmpty())
        return;
    emit activated(arguments.at(1).toString());
}

// Control and Shift with the key a give CTRL+SHIFT+a. Modifiers outside the table are left out,
// and an invalid keysym gives an empty string instead of modifiers alone.
QString ShortcutPortal::trigger(std::uint32_t keysym, std::uint16_t x11Modifiers)
{
    // The order and names of the shortcuts specification.
    static constexpr std::array<std::pair<std::uint16_t, const char*>, 4> kModifiers = {
        {{XCB_MOD_MASK_CONTROL, "CTRL"},
         {XCB_MOD_MASK_1, "ALT"},
         {XCB_MOD_MASK_SHIFT, "SHIFT"},
         {XCB_MOD_MASK_4, "LOGO"}}};
    QStringList parts;
    for (const auto& [mask, name] : kModifiers)
        if (x11Modifiers & mask)
            parts << QLatin1String(name);
    char name[64] = {};
    if (xkb_keysym_get_name(keysym, name, sizeof name) <= 0)
        return {};
    parts << QString::fromLatin1(name);
    return parts.join(QLatin1Char('+'));
}

} // namespace ovl::platform
