#pragma once

// Recognises the D-Bus calls that post a notification, whichever client library makes
// them, and what a notification server would have answered.

namespace ovl::shim {

enum class NotificationPost {
    None,
    Freedesktop, // org.freedesktop.Notifications.Notify, answered with a notification id
    Portal,      // org.freedesktop.portal.Notification.AddNotification, answered with nothing
};

NotificationPost notificationPostOf(const char* interfaceName, const char* methodName);

// Whether the call posts a notification that is to be dropped now.
bool dropsNotification(const char* interfaceName, const char* methodName);

} // namespace ovl::shim
