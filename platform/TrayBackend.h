#pragma once

#include <QIcon>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace ovl::platform {

// The desktop's tray (its notification area), where Ombrivel keeps its menu-bar
// item. Main thread only.
class TrayBackend {
public:
    // One icon in the tray; destroying it takes the icon out of the tray.
    class Item {
    public:
        virtual ~Item() = default;
        virtual void setIcon(const QIcon& icon) = 0;
        virtual void setToolTip(const QString& text) = 0;
        // Where the icon sits on the screen, or the point where the tray last said the
        // user clicked it; empty when the tray tells neither.
        virtual QRect geometry() const = 0;
    };

    virtual ~TrayBackend() = default;
    // A new icon in the tray. `activated` runs on every click on it, whatever the
    // button: the item has no menu of its own.
    virtual std::unique_ptr<Item> addItem(std::function<void()> activated) = 0;

    // The desktop's own tray: a status notifier item where the desktop hosts those,
    // else an embedded icon in the X11 system tray.
    static TrayBackend& system();
};

} // namespace ovl::platform
