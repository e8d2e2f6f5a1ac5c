#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

#include <memory>

namespace ovl::platform {

// The desktop's do-not-disturb state, the nearest thing this desktop has to a focus
// mode. On while either source says so: GNOME's notification settings with banners
// turned off (org.gnome.desktop.notifications show-banners), or a notification
// server that reports itself inhibited (the Inhibited property of
// org.freedesktop.Notifications, as KDE Plasma's has it). A source that is missing
// counts as off. Changes arrive on the event loop; main thread only.
class DoNotDisturb : public QObject {
    Q_OBJECT

public:
    explicit DoNotDisturb(QDBusConnection bus = QDBusConnection::sessionBus(), QObject* parent = nullptr);
    ~DoNotDisturb() override;

    bool isOn() const { return m_bannersOff || m_inhibited; }

signals:
    // Only when the combined state turns.
    void changed(bool on);

private slots:
    void notificationPropertiesChanged(const QString& interface, const QVariantMap& changed,
                                       const QStringList& invalidated);

private:
    struct Settings;
    void followGnomeSetting();
    void readInhibited();
    void update(bool bannersOff, bool inhibited);

    QDBusConnection m_bus;
    std::unique_ptr<Settings> m_settings;
    bool m_bannersOff = false;
    bool m_inhibited = false;
};

} // namespace ovl::platform
