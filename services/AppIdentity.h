#pragma once

#include "platform/Autostart.h"

#include <QString>
#include <QUrl>

namespace ovl {

namespace platform {
class BundleInfo;
}

// Who Ombrivel is, read afresh from its own Info.plist at every call.

// CFBundleShortVersionString, or "1.0" when it is missing or not a text.
QString appVersion();
QString appVersion(const platform::BundleInfo& info);

// CFBundleVersion, or "1" when it is missing or not a text.
QString appBuild();
QString appBuild(const platform::BundleInfo& info);

// The base address of the web API: OVL_API_URL from the environment, else OVLAPIURL
// from Info.plist, else the built-in address. A value that does not parse, or that
// would send requests unencrypted across a network (anything but https, or http to
// this machine), counts as absent and the next source is tried.
QUrl apiBaseURL();
QUrl apiBaseURL(const platform::BundleInfo& info);
QUrl builtInAPIBaseURL();

// The state of Ombrivel's own login item, for the running program.
platform::Autostart::Status launchAtLoginStatus();

// Switches Ombrivel's own login item on or off. Throws platform::FileError when the
// autostart entry cannot be written or removed.
void setLaunchAtLogin(bool on);

// Hands the user over to the desktop's list of programs started at login, where a
// switched-off login item is the user's to switch on again; opening nothing is silent.
void openLoginItemSettings();

// Hands the user over to the desktop's notification settings. Linux desktops have no
// page for one application that another program can open, so `bundleID` does not
// narrow it down; opening nothing (no known settings program) is silent.
void openNotificationSettings(const QString& bundleID);

} // namespace ovl
