#pragma once

// Recognises the D-Bus calls that post a notification, whichever client library makes
// them, and what a notification server would have answered.

#include <optional>
#include <string>

namespace ovl::shim {

enum class NotificationPost {
    None,
    Freedesktop, // org.freedesktop.Notifications.Notify, answered with a notification id
    Portal,      // org.freedesktop.portal.Notification.AddNotification, answered with nothing
};

NotificationPost notificationPostOf(const char* interfaceName, const char* methodName);

// Whether the call posts a notification that is to be dropped now.
bool dropsNotification(const char* interfaceName, const char* methodName);

// What a freedesktop notification of the copy is posted with in place of the app's
// own: its app name tagged with the Space, and, from the app itself, the copy's
// desktop entry, so the banner shows the copy's name and badged icon.
struct NotificationLabel {
    std::string appName;
    std::optional<std::string> desktopEntry;
};
// Nothing when the call posts no freedesktop notification, or the library does not act here.
std::optional<NotificationLabel> notificationLabel(const char* interfaceName, const char* methodName,
                                                   const char* givenAppName);
// The hint that names the notifying app's desktop entry.
inline constexpr const char* kDesktopEntryHint = "desktop-entry";

} // namespace ovl::shim
