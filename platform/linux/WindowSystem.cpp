#include "platform/WindowSystem.h"

#include <QStringList>

namespace ovl::platform {

QByteArray chosenQtPlatform(const QByteArray& qtPlatform, const QByteArray& display)
{
    if (!qtPlatform.isEmpty() || display.isEmpty())
        return {};
    // Wayland stays as the fallback for an X server that DISPLAY names but that
    // cannot be reached.
    return QByteArrayLiteral("xcb;wayland");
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
