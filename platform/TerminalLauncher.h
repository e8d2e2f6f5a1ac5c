#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace ovl::platform {

// Terminal apps, found by the bundle identifier a user's choice names. This system's
// terminal is the one the distribution's alternatives name x-terminal-emulator
// (standing in for "com.apple.Terminal"); iTerm2 ("com.googlecode.iterm2") does not
// exist here. Nothing when the app is not installed.
std::optional<std::filesystem::path> terminalAppLocation(std::string_view bundleID);

// Opens a new window of the terminal at `terminal` that runs the executable file
// `script`. Not awaited: the terminal is started detached and its fate is its own.
void openInTerminal(const std::filesystem::path& terminal, const std::filesystem::path& script);

} // namespace ovl::platform
