#include "NotificationPost.h"

#include "MuteState.h"

#include <cstring>

namespace ovl::shim {

NotificationPost notificationPostOf(const char* interfaceName, const char* methodName)
{
    if (!interfaceName || !methodName)
        return NotificationPost::None;
    if (std::strcmp(interfaceName, "org.freedesktop.Notifications") == 0 &&
        std::strcmp(methodName, "Notify") == 0)
        return NotificationPost::Freedesktop;
    if (std::strcmp(interfaceName, "org.freedesktop.portal.Notification") == 0 &&
        std::strcmp(methodName, "AddNotification") == 0)
        return NotificationPost::Portal;
    return NotificationPost::None;
}

bool dropsNotification(const char* interfaceName, const char* methodName)
{
    return notificationPostOf(interfaceName, methodName) != NotificationPost::None && OVLIsMuted();
}

} // namespace ovl::shim
