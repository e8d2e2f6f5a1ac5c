#include "ProcessGate.h"

#include "ShimText.h"

#include <climits>
#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace ovl::shim {

namespace {

std::string_view fileNameOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string resolved(const char* path)
{
    char buffer[PATH_MAX];
    if (!realpath(path, buffer))
        return {};
    return buffer;
}

} // namespace

std::string ownProgramFile()
{
    char buffer[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return {};
    return std::string(buffer, static_cast<std::size_t>(length));
}

bool isAppProcess(const char* executableNamed, const std::string& ownProgram)
{
    if (ownProgram.empty())
        return false;
    if (!executableNamed || !*executableNamed) {
        static constexpr std::string_view passThrough[] = {"sh", "bash", "dash", "zsh", "env"};
        for (std::string_view name : passThrough)
            if (fileNameOf(ownProgram) == name)
                return false;
        return true;
    }
    const std::string_view named(executableNamed);
    // A bare name stands for a program whose folder is not known in advance (a mounted image).
    if (named.find('/') == std::string_view::npos)
        return fileNameOf(ownProgram) == named;
    const std::string target = resolved(executableNamed);
    return !target.empty() && target == ownProgram;
}

void removeOwnPreloadEntry()
{
    const char* preload = getenv("LD_PRELOAD");
    if (!preload)
        return;
    if (auto rest = preloadWithout(preload, kLibraryFileName))
        setenv("LD_PRELOAD", rest->c_str(), 1);
    else
        unsetenv("LD_PRELOAD");
}

} // namespace ovl::shim
