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

std::optional<std::filesystem::path> findProgramOnPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    std::istringstream folders(environmentValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin"));
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry means the working folder; a program from there is not
        // what the user installed.
        if (folder.empty() || folder.front() != '/')
            continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace ovl::platform
