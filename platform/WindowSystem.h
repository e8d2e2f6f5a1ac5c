#pragma once

#include <QByteArray>
#include <QString>

namespace ovl::platform {

// The window system Qt draws on, decided on purpose rather than by which of Qt's
// plugins happen to be installed: X11 wherever an X server is there (on a Wayland
// desktop, its Xwayland), since Ombrivel places its menu-bar panel and its switcher
// at points of the screen, which Wayland does not let a program choose, and its hot
// keys and the copies it brings forward are X11's anyway; Wayland only where there is
// no X server. A choice made in QT_QPA_PLATFORM is kept.
//
// The value for QT_QPA_PLATFORM given those of QT_QPA_PLATFORM and DISPLAY; empty to
// leave Qt to choose.
QByteArray chosenQtPlatform(const QByteArray& qtPlatform, const QByteArray& display);
// Sets QT_QPA_PLATFORM accordingly; call before the QGuiApplication is made.
void chooseWindowSystem();

// Whether the see-through parts of a window show what lies beneath it: not on an X
// server without a compositing manager, where they come out black. Asked each time, as
// a compositor can start or stop while Ombrivel runs.
bool translucentWindowsShow();

// The desktop session, as the environment describes it.
struct DesktopSession {
    bool wayland = false; // a Wayland session (X11 programs run on its Xwayland)
    QString desktop;      // XDG_CURRENT_DESKTOP, as it stands ("GNOME", "KDE", "sway", ...)

    bool isGnome() const;
    static DesktopSession current();
};

} // namespace ovl::platform
