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

} // namespace

std::optional<fs::path> terminalAppLocation(std::string_view bundleID)
{
    if (bundleID == terminalBundleID)
        return findProgramOnPath(std::string(terminalProgram));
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
