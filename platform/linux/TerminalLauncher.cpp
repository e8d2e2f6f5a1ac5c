#include "platform/TerminalLauncher.h"

#include "platform/DetachedLaunch.h"
#include "platform/Environment.h"

#include <system_error>
#include <unistd.h>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view terminalBundleID = "com.apple.Terminal";
constexpr std::string_view terminalProgram = "x-terminal-emulator";

// The first executable of that name in the folders of PATH.
std::optional<fs::path> programOnPath(std::string_view name)
{
    const std::string path = environmentValue("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        const fs::path candidate = fs::path(folder) / name;
        std::error_code error;
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<fs::path> terminalAppLocation(std::string_view bundleID)
{
    if (bundleID == terminalBundleID)
        return programOnPath(terminalProgram);
    return std::nullopt;
}

void openInTerminal(const fs::path& terminal, const fs::path& script)
{
    try {
        launchDetached(terminal, {"-e", script.string()});
    } catch (const std::system_error&) {
        // Like a workspace open without a completion handler: nobody hears the outcome.
    }
}

} // namespace ovl::platform
