#include "platform/Environment.h"

#include <cstdlib>
#include <pwd.h>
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
        if (path.is_absolute())
            return path;
    }
    return homeFolder() / fallback;
}
} // namespace

std::filesystem::path xdgConfigHome() { return xdgFolder("XDG_CONFIG_HOME", ".config"); }
std::filesystem::path xdgDataHome() { return xdgFolder("XDG_DATA_HOME", ".local/share"); }
std::filesystem::path xdgCacheHome() { return xdgFolder("XDG_CACHE_HOME", ".cache"); }
std::filesystem::path xdgStateHome() { return xdgFolder("XDG_STATE_HOME", ".local/state"); }

} // namespace ovl::platform
