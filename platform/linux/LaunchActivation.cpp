/*
 * Carries the right to take focus from a launch to the window it should bring up. A token holds
 * one string for Wayland and one for X11; it is read from the environment, or packed into a map
 * and unpacked under the same two keys. Raising a window uses the string that fits the running
 * platform: on X11 the time inside the startup id goes into the request, on Wayland the token goes
 * through the environment.
 */
#include "platform/LaunchActivation.h"

#include "WindowActivation.h"
#include "X11Connection.h"

#include <QGuiApplication>
#include <QWindow>

namespace ovl::platform {

namespace {

const QString kActivationTokenKey = QStringLiteral("activation-token");
const QString kStartupIdKey = QStringLiteral("desktop-startup-id");

// A startup id ends in "_TIME" and the X server time of the user's click or key.
std::uint32_t startupIdTime(const QString& startupId)
{
    // The last "_TIME" counts, as the text before it may hold one too: "app_TIME1_TIME4207" gives
    // 4207.
    const qsizetype at = startupId.lastIndexOf(QLatin1String("_TIME"));
    if (at < 0)
        return XCB_CURRENT_TIME;
    bool ok = false;
    const std::uint32_t time = startupId.mid(at + 5).toUInt(&ok);
    // An empty, non-numeric or too large tail counts as no time.
    return ok ? time : XCB_CURRENT_TIME;
}

} // namespace

QVariantMap ActivationToken::platformData() const
{
    QVariantMap data;
    if (!xdgActivationToken.isEmpty())
        data.insert(kActivationTokenKey, xdgActivationToken);
    if (!startupId.isEmpty())
        data.insert(kStartupIdKey, startupId);
    return data;
}

ActivationToken ActivationToken::fromPlatformData(const QVariantMap& data)
{
    return {data.value(kActivationTokenKey).toString(), data.value(kStartupIdKey).toString()};
}

ActivationToken launchActivationToken()
{
    return {qEnvironmentVariable("XDG_ACTIVATION_TOKEN"), qEnvironmentVariable("DESKTOP_STARTUP_ID")};
}

void bringWindowForward(QWindow* window, const ActivationToken& token)
{
    if (!window)
        return;
    window->raise();
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("xcb")) {
        if (xcb_connection_t* connection = x11Connection()) {
            std::uint32_t time = startupIdTime(token.startupId);
            // With no usable time in the token, the server's own time dates the request.
            if (time == XCB_CURRENT_TIME)
                time = x11ServerTime();
            requestActiveWindow(connection, static_cast<xcb_window_t>(window->winId()),
                                ActivationSource::Application, time);
            return;
        }
    }
    // Qt's Wayland windows present the token in the environment to the compositor
    // with their next activation request, and use it once.
    if (platform.startsWith(QLatin1String("wayland")) && !token.xdgActivationToken.isEmpty())
        qputenv("XDG_ACTIVATION_TOKEN", token.xdgActivationToken.toUtf8());
    window->requestActivate();
}

} // namespace ovl::platform
