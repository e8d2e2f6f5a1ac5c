/*
 * Classifies a D-Bus call by its exact interface and method name, and uses the answer to drop
 * posts while the copy is muted and to relabel freedesktop ones for the Space.
 */
#include "NotificationPost.h"

#include "MuteState.h"
#include "ShimState.h"
#include "WindowRules.h"

#include <cstring>

namespace ovl::shim {

NotificationPost notificationPostOf(const char* interfaceName, const char* methodName)
{
    // strcmp needs two strings, so a call that lacks either name counts as no post.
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
    // The names are compared first, so a call that posts nothing does not reach the mute check and
    // its file.
    return notificationPostOf(interfaceName, methodName) != NotificationPost::None && OVLIsMuted();
}

std::optional<NotificationLabel> notificationLabel(const char* interfaceName, const char* methodName,
                                                   const char* givenAppName)
{
    if ((!gActive && !gHelper) ||
        notificationPostOf(interfaceName, methodName) != NotificationPost::Freedesktop)
        return std::nullopt;
    NotificationLabel label{notificationAppName(givenAppName ? givenAppName : "", gAppName, gSpaceName), {}};
    // A program the app started keeps its own entry: it is not the copy.
    if (gActive)
        label.desktopEntry = copyEntryID(gShortID);
    return label;
}

} // namespace ovl::shim
