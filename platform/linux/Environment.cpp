/*
 * Finds the user's folders and programs from the environment. Each XDG folder comes from its own
 * variable or from a fallback below the home folder, and a program from the absolute folders on
 * PATH. The environment is read anew on each call.
 */
#include "platform/Environment.h"

#include <cstdlib>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace ovl::platform {

std::optional<std::string> environmentValue(const char* name)
{
    if (const char* value = std::getenv(name))
        return std::string(value);
    return std::nullopt;
}

std::filesystem::path homeFolder()
{
    // An empty HOME counts as unset; the password database is asked next, and the root folder is
    // the last resort.
    if (auto home = environmentValue("HOME"); home && !home->empty())
        return *home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return "/";
}

namespace {
std::filesystem::path xdgFolder(const char* variable, const char* fallback)
{
    if (auto value = environmentValue(variable)) {
        std::filesystem::path path(*value);
        // A relative or empty value is ignored: XDG_CONFIG_HOME=conf still gives .config in the
        // home folder.
        if (path.is_absolute())
            return path;
    }
    return homeFolder() / fallback;
}
} // namespace

std::filesystem::path xdgConfigHome()
{
    return xdgFolder("XDG_CONFIG_HOME", ".config");
}
std::filesystem::path xdgDataHome()
{
    return xdgFolder("XDG_DATA_HOME", ".local/share");
}
std::filesystem::path xdgCacheHome()
{
    return xdgFolder("XDG_CACHE_HOME", ".cache");
}
std::filesystem::path xdgStateHome()
{
    return xdgFolder("XDG_STATE_HOME", ".local/state");
}

std::optional<std::filesystem::path> findProgramOnPath(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    // The default list serves only when PATH is unset; a PATH set to nothing finds nothing.
    std::istringstream folders(environmentValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin"));
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry means the working folder; a program from there is not
        // what the user installed.
        if (folder.empty() || folder.front() != '/')
            continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / name;
        std::error_code error;
        // Folders pass the X_OK check too, hence the test for a regular file. With the error code,
        // an unreadable folder is passed over instead of throwing.
        if (std::filesystem::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace ovl::platform
