#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ovl::platform {

// A terminal emulator installed on this computer.
struct TerminalEmulator {
    // How a choice of it is stored: a desktop id ("org.gnome.Terminal.desktop"),
    // "terminal" for the distribution's x-terminal-emulator, "$TERMINAL" for the
    // user's TERMINAL variable.
    std::string id;
    // What a user reads: the desktop entry's name, else the program's.
    std::string name;
    std::filesystem::path program;

    friend bool operator==(const TerminalEmulator&, const TerminalEmulator&) = default;
};

// The terminals installed here, each once: x-terminal-emulator when it is on PATH,
// the program TERMINAL names when it is set, then the desktop entries of the
// TerminalEmulator category whose program is installed, by name.
std::vector<TerminalEmulator> installedTerminals();

// The arguments that make `program` open a new window running the executable file
// `script`, each terminal in its own way (GNOME Terminal "--", Xfce Terminal "-x",
// kitty none, WezTerm "start --", …); "-e", which Debian asks of every
// x-terminal-emulator, for the rest.
std::vector<std::string> terminalArguments(const std::filesystem::path& program,
                                           const std::filesystem::path& script);

// Opens a new window of the terminal that runs `script`. Not awaited: the terminal is
// started detached and its fate is its own.
void openInTerminal(const TerminalEmulator& terminal, const std::filesystem::path& script);

// The package a user of this desktop (XDG_CURRENT_DESKTOP) would install to get a
// terminal: its own desktop's, else xterm.
std::string suggestedTerminalPackage();

} // namespace ovl::platform
