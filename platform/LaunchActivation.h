#pragma once

#include <QString>
#include <QVariantMap>

class QWindow;

namespace ovl::platform {

// What a launcher hands a program it starts so that the program's window may come
// forward: Wayland's XDG activation token and X11's startup id. A second start of
// Ombrivel passes its own on to the running one, whose window then comes forward as
// the user asked rather than only asking for attention.
struct ActivationToken {
    QString xdgActivationToken; // XDG_ACTIVATION_TOKEN
    QString startupId;          // DESKTOP_STARTUP_ID

    bool isEmpty() const { return xdgActivationToken.isEmpty() && startupId.isEmpty(); }

    // As org.freedesktop.Application's platform data carries them
    // ("activation-token", "desktop-startup-id"), and back.
    QVariantMap platformData() const;
    static ActivationToken fromPlatformData(const QVariantMap& data);

    bool operator==(const ActivationToken&) const = default;
};

// The token this process was started with. Read it before the QGuiApplication is
// made: Qt takes the startup id out of the environment as it starts.
ActivationToken launchActivationToken();

// Brings one of Ombrivel's own windows forward on the user's behalf, with `token`
// where the launcher gave one: on X11 the window manager is asked with the token's
// time or the server's clock (never CurrentTime), on Wayland the compositor is given
// the token.
void bringWindowForward(QWindow* window, const ActivationToken& token);

} // namespace ovl::platform
