/*
 * Opens a settings page by trying known programs in turn. The two list functions supply candidates
 * with their arguments, and open() starts the first one that is on PATH and can be launched.
 */
#include "platform/SystemSettings.h"

#include "platform/DetachedLaunch.h"
#include "platform/Environment.h"

#include <sstream>
#include <system_error>
#include <unistd.h>

namespace ovl::platform {

std::vector<SystemSettings::Opener> SystemSettings::notificationSettingsOpeners()
{
    return {{"gnome-control-center", {"notifications"}}, {"systemsettings", {"kcm_notifications"}}};
}

std::vector<SystemSettings::Opener> SystemSettings::loginItemSettingsOpeners()
{
    return {{"gnome-session-properties", {}},
            {"gnome-tweaks", {}},
            {"systemsettings", {"kcm_autostart"}},
            {"xfce4-session-settings", {}}};
}

// True means that a launch did not throw, not that a window appeared. An empty list gives false.
bool SystemSettings::open(const std::vector<Opener>& openers)
{
    for (const auto& opener : openers) {
        auto program = findProgramOnPath(opener.program);
        if (!program)
            continue;
        try {
            launchDetached(*program, opener.arguments);
            return true;
        } catch (const std::system_error&) {
            // Not startable after all; the next desktop's settings may be.
        }
    }
    return false;
}

} // namespace ovl::platform
