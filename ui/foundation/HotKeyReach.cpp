/*
 * Works out how far the shortcuts reach and words that reach for the views. The two text functions
 * depend only on the reach passed in, so a caller picks it, for instance with effectiveReach.
 */
#include "ui/foundation/HotKeyReach.h"

#include "platform/GnomeShortcuts.h"
#include "platform/WindowSystem.h"

namespace ovl::hot_key_reach {

Reach effectiveReach()
{
    const Reach reach = HotKeyCenter::shared().reach();
    // GNOME is asked only when the centre's own reach falls short; one registered shortcut is
    // enough to raise either lesser reach to AnyApp.
    if (reach != Reach::AnyApp && platform::DesktopSession::current().isGnome() &&
        !platform::GnomeShortcuts::ours().empty())
        return Reach::AnyApp;
    return reach;
}

QString shortcutDetail(Reach reach)
{
    switch (reach) {
    case Reach::AnyApp:
        return QStringLiteral("Works from any app.");
    case Reach::X11AppsOnly:
        return QStringLiteral("Works while an X11 app is in front.");
    case Reach::Nowhere:
        break;
    }
    return QStringLiteral("Works once it\u2019s added to your desktop\u2019s keyboard shortcuts.");
}

QString readyLead(Reach reach)
{
    switch (reach) {
    case Reach::AnyApp:
        return QStringLiteral("Jump to it any time with");
    case Reach::X11AppsOnly:
        return QStringLiteral("Jump to it from an X11 app with");
    case Reach::Nowhere:
        break;
    }
    return {};
}

} // namespace ovl::hot_key_reach
