#include "platform/DoNotDisturb.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>

// GLib's headers use the word "signals", which Qt defines as a macro.
#undef signals
#include <gio/gio.h>

namespace ovl::platform {

namespace {

constexpr const char* kNotificationsService = "org.freedesktop.Notifications";
constexpr const char* kNotificationsPath = "/org/freedesktop/Notifications";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kGnomeSchema = "org.gnome.desktop.notifications";

} // namespace

// GNOME's notification settings, when their schema is installed.
struct DoNotDisturb::Settings {
    GSettings* settings = nullptr;
    gulong handler = 0;

    ~Settings()
    {
        if (settings) {
            g_signal_handler_disconnect(settings, handler);
            g_object_unref(settings);
        }
    }
    bool bannersOff() const { return settings && !g_settings_get_boolean(settings, "show-banners"); }
};

DoNotDisturb::DoNotDisturb(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_settings(std::make_unique<Settings>())
{
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (GSettingsSchema* schema =
            source ? g_settings_schema_source_lookup(source, kGnomeSchema, TRUE) : nullptr) {
        if (g_settings_schema_has_key(schema, "show-banners")) {
            m_settings->settings = g_settings_new(kGnomeSchema);
            m_settings->handler =
                g_signal_connect(m_settings->settings, "changed::show-banners",
                                 G_CALLBACK(+[](GSettings*, gchar*, gpointer self) {
                                     auto* watcher = static_cast<DoNotDisturb*>(self);
                                     watcher->update(watcher->m_settings->bannersOff(), watcher->m_inhibited);
                                 }),
                                 this);
        }
        g_settings_schema_unref(schema);
    }
    m_bannersOff = m_settings->bannersOff();

    if (m_bus.isConnected()) {
        m_bus.connect(QString::fromLatin1(kNotificationsService), QString::fromLatin1(kNotificationsPath),
                      QString::fromLatin1(kPropertiesInterface), QStringLiteral("PropertiesChanged"), this,
                      SLOT(notificationPropertiesChanged(QString, QVariantMap, QStringList)));
        readInhibited();
    }
}

DoNotDisturb::~DoNotDisturb() = default;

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
        if (reply.isValid())
            update(m_bannersOff, reply.value().variant().toBool());
    });
}

void DoNotDisturb::notificationPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                 const QStringList& invalidated)
{
    if (interface != QLatin1String(kNotificationsService))
        return;
    if (changed.contains(QStringLiteral("Inhibited")))
        update(m_bannersOff, changed.value(QStringLiteral("Inhibited")).toBool());
    else if (invalidated.contains(QStringLiteral("Inhibited")))
        readInhibited();
}

void DoNotDisturb::update(bool bannersOff, bool inhibited)
{
    const bool was = isOn();
    m_bannersOff = bannersOff;
    m_inhibited = inhibited;
    if (isOn() != was)
        emit changed(isOn());
}

} // namespace ovl::platform
