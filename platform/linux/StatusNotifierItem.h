#pragma once

#include "platform/TrayBackend.h"

#include <QDBusConnection>
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>

namespace ovl::platform {

// A tray icon as a StatusNotifierItem on the session bus: the way Wayland desktops
// and most X11 panels of today host tray icons. Unlike Qt's own, it hears where the
// host says the user clicked, so the menu-bar panel can open beside the icon, and its
// picture is the pixmaps it is given, drawn to read on light and dark panels alike.
class StatusNotifierItem final : public QObject, public TrayBackend::Item {
    Q_OBJECT

public:
    // Registers with the bus's StatusNotifierWatcher, and again whenever one appears.
    StatusNotifierItem(QDBusConnection bus, std::function<void()> activated);
    ~StatusNotifierItem() override;

    void setIcon(const QIcon& icon) override;
    void setToolTip(const QString& text) override;
    // A point the size of a pixel where the host last said the user clicked; empty
    // until then.
    QRect geometry() const override;

    // Whether a host of such items is on the bus to show one.
    static bool hostIsPresent(const QDBusConnection& bus);

    const QIcon& icon() const { return m_icon; }
    const QString& toolTip() const { return m_toolTip; }
    // The host's click, from the item's D-Bus interface.
    void click(int x, int y);

private:
    void registerWithWatcher();

    QDBusConnection m_bus;
    QString m_service;
    std::function<void()> m_activated;
    QIcon m_icon;
    QString m_toolTip;
    std::optional<QPoint> m_clickedAt;
};

} // namespace ovl::platform
