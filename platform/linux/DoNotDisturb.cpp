/*
 * Keeps one answer, whether notifications are held back, from two sources: GNOME's show-banners
 * setting, followed through libgio, and the notification server's Inhibited property, followed
 * over D-Bus. Each source hands update its new value together with the stored value of the other,
 * and changed is emitted only when isOn gives a different answer than before. The constructor
 * reads the GNOME setting at once, while the first Inhibited value arrives later through the event
 * loop.
 */
#include "platform/DoNotDisturb.h"

#include "platform/linux/GioCalls.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

namespace ovl::platform {

namespace {

constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kGnomeSchema = "org.gnome.desktop.notifications";

} // namespace

// GNOME's notification settings, when libgio opens and their schema is installed.
struct DoNotDisturb::Settings {
    // These are filled together in followGnomeSetting; while settings is null the GNOME source is
    // absent and gio must not be used.
    const GioCalls* gio = nullptr;
    GSettings* settings = nullptr;
    gulong handler = 0;

    ~Settings()
    {
        if (settings) {
            // The handler holds a bare pointer to the DoNotDisturb, and unref alone may not end
            // the settings object if something else still refers to it.
            gio->g_signal_handler_disconnect(settings, handler);
            gio->g_object_unref(settings);
        }
    }
    bool bannersOff() const { return settings && !gio->g_settings_get_boolean(settings, "show-banners"); }
};

DoNotDisturb::DoNotDisturb(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_settings(std::make_unique<Settings>())
{
    followGnomeSetting();
    // Stored directly, as no one can be connected to changed during construction.
    m_bannersOff = m_settings->bannersOff();

    if (m_bus.isConnected()) {
        m_bus.connect(QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
                      QString::fromLatin1(kPropertiesInterface), QStringLiteral("PropertiesChanged"), this,
                      SLOT(notificationPropertiesChanged(QString, QVariantMap, QStringList)));
        // The subscription comes first, so a change made while the value is being read isn't
        // missed.
        readInhibited();
    }
}

// Defined here because deleting Settings needs its complete type.
DoNotDisturb::~DoNotDisturb() = default;

void DoNotDisturb::followGnomeSetting()
{
    const GioCalls* calls = gio();
    if (!calls)
        return;
    // g_settings_new ends the whole program when the schema isn't installed, and so does reading a
    // key it lacks; both are checked beforehand.
    GSettingsSchema* schema = installedSchema(*calls, kGnomeSchema);
    if (!schema)
        return;
    if (calls->g_settings_schema_has_key(schema, "show-banners")) {
        m_settings->gio = calls;
        m_settings->settings = calls->g_settings_new(kGnomeSchema);
        m_settings->handler = calls->g_signal_connect_data(
            m_settings->settings, "changed::show-banners", G_CALLBACK(+[](GSettings*, gchar*, gpointer self) {
                auto* watcher = static_cast<DoNotDisturb*>(self);
                watcher->update(watcher->m_settings->bannersOff(), watcher->m_inhibited);
            }),
            this, nullptr, GConnectFlags{});
    }
    // Drops the reference from the lookup, with or without the key.
    calls->g_settings_schema_unref(schema);
}

void DoNotDisturb::readInhibited()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
        QString::fromLatin1(kPropertiesInterface), QStringLiteral("Get"));
    get << QString::fromLatin1(kNotificationsService) << QStringLiteral("Inhibited");
    // Never start a notification server just to ask.
    get.setAutoStartService(false);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error, such as no server running, leaves the last value in place. m_bannersOff is
        // read when the answer arrives, so a change of the setting in between is kept.
        if (reply.isValid())
            update(m_bannersOff, reply.value().variant().toBool());
    });
}

void DoNotDisturb::notificationPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                 const QStringList& invalidated)
{
    // The signal tells of changes to other interfaces on the same path too.
    if (interface != QLatin1String(kNotificationsService))
        return;
    // A server may send the new value or merely name the property as out of date; in the second
    // case it has to be asked again.
    if (changed.contains(QStringLiteral("Inhibited")))
        update(m_bannersOff, changed.value(QStringLiteral("Inhibited")).toBool());
    else if (invalidated.contains(QStringLiteral("Inhibited")))
        readInhibited();
}

void DoNotDisturb::update(bool bannersOff, bool inhibited)
{
    // Taken before the fields are overwritten, to compare with afterwards.
    const bool was = isOn();
    m_bannersOff = bannersOff;
    m_inhibited = inhibited;
    if (isOn() != was)
        emit changed(isOn());
}

} // namespace ovl::platform
