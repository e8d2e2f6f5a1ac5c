#include "platform/WindowSystem.h"

#include "X11Connection.h"

#include <QGuiApplication>
#include <QStringList>

#include <cstdlib>
#include <memory>

namespace ovl::platform {

QByteArray chosenQtPlatform(const QByteArray& qtPlatform, const QByteArray& display)
{
    if (!qtPlatform.isEmpty() || display.isEmpty())
        return {};
    // Wayland stays as the fallback for an X server that DISPLAY names but that
    // cannot be reached.
    return QByteArrayLiteral("xcb;wayland");
}

namespace {

// The screen DISPLAY names (":0.1" is screen 1), the first one unless it says.
int displayScreen()
{
    const QByteArray display = qgetenv("DISPLAY");
    const int colon = display.lastIndexOf(':');
    const int dot = display.indexOf('.', colon);
    bool ok = false;
    const int screen = dot > colon ? display.mid(dot + 1).toInt(&ok) : 0;
    return ok ? screen : 0;
}

} // namespace

bool translucentWindowsShow()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return true;
    // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs.
    const std::string name = "_NET_WM_CM_S" + std::to_string(displayScreen());
    const xcb_atom_t selection = internAtom(connection, name);
    if (selection == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

void chooseWindowSystem()
{
    const QByteArray platform = chosenQtPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
}

bool DesktopSession::isGnome() const
{
    // A list such as "ubuntu:GNOME".
    return desktop.split(QLatin1Char(':')).contains(QLatin1String("GNOME"), Qt::CaseInsensitive);
}

DesktopSession DesktopSession::current()
{
    DesktopSession session;
    session.wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
                      qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
    session.desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    return session;
}

} // namespace ovl::platform
