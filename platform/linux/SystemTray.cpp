#include "platform/TrayBackend.h"

#include "StatusNotifierItem.h"

#include <QDBusConnection>
#include <QSystemTrayIcon>

namespace ovl::platform {

namespace {

class SystemTrayItem final : public TrayBackend::Item {
public:
    explicit SystemTrayItem(std::function<void()> activated)
    {
        // Left and right clicks alike; without a context menu the right click is
        // ours as well. A middle click or a double click asks for nothing.
        QObject::connect(&m_icon, &QSystemTrayIcon::activated,
                         [activated = std::move(activated)](QSystemTrayIcon::ActivationReason reason) {
                             if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::Context)
                                 activated();
                         });
    }

    void setIcon(const QIcon& icon) override
    {
        m_icon.setIcon(icon);
        // A tray icon without a picture cannot be shown: it appears with its first one.
        if (!m_icon.isVisible() && !icon.isNull())
            m_icon.show();
    }
    void setToolTip(const QString& text) override { m_icon.setToolTip(text); }
    QRect geometry() const override { return m_icon.geometry(); }

private:
    QSystemTrayIcon m_icon;
};

class SystemTray final : public TrayBackend {
public:
    std::unique_ptr<Item> addItem(std::function<void()> activated) override
    {
        // A host of status notifier items tells where the user clicked, which Qt's
        // tray icon keeps to itself; the X11 system tray (an embedded icon) tells
        // where the icon sits instead.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (StatusNotifierItem::hostIsPresent(bus))
            return std::make_unique<StatusNotifierItem>(bus, std::move(activated));
        return std::make_unique<SystemTrayItem>(std::move(activated));
    }
};

} // namespace

TrayBackend& TrayBackend::system()
{
    static SystemTray tray;
    return tray;
}

} // namespace ovl::platform
