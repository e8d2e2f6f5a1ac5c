#pragma once

#include "model/Space.h"
#include "model/TerminalApp.h"
#include "platform/TerminalLauncher.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ovl {

// No terminal emulator is installed; what() says which to install.
class NoTerminalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ombrix command: a shell script that runs command-line tools (and shells) as one
// of the user's Spaces, each tool pointed at the Space's own configuration folder.
// Ombrivel keeps the script and the files it reads up to date, puts it on the
// user's command path on request and opens terminals that run as a Space. Holds no
// state; every file is replaced whole, so concurrent refreshes are harmless.
class CommandLineTool {
public:
    CommandLineTool() = delete;

    // ---- The script and its data files ----

    // bin/ombrix under the support root.
    static std::filesystem::path scriptURL();
    // The script's fixed text.
    static const std::string& scriptText();
    // For a shell line that runs the script: the assignment that points it at the
    // command-line folder ("OMBRIX_HOME='…'"), or nothing where it finds that folder
    // by itself (~/.ombrix).
    static std::string rootAssignment();
    // One line per Space in sortIndex order: slug, name, colour, app name and the
    // copy's bundle identifier, separated by TABs.
    static std::string spacesFileText(const std::vector<Space>& spaces);
    // The zsh start-up files a Space's shell reads, by file name, in writing order.
    static const std::vector<std::pair<std::string, std::string>>& zshFiles();
    // The start-up file a Space's bash reads in place of ~/.bashrc (.bash/.bashrc).
    static const std::string& bashFile();

    // Where refresh reports a failure: one line of plain text.
    using Log = std::function<void(const std::string& line)>;
    // The system log.
    static void systemLog(const std::string& line);

    // Writes the script (only when its text changed, then 0755), the .spaces file and
    // the zsh and bash start-up files. Never throws: the first failure ends the refresh and is
    // logged.
    static void refresh(const std::vector<Space>& spaces, const Log& log = systemLog);

    // ---- Installation and terminals ----

    // ~/.local/bin and the link in it; always the user's real home folder.
    static std::filesystem::path linkFolderURL();
    static std::filesystem::path linkURL();

    // Whether the link is in place and points at the script.
    static bool isInstalled();
    // Makes the link, replacing a file or link of that name. Throws platform::FileError,
    // also when a folder stands there.
    static void install();
    // Removes the link when it is Ombrivel's; never fails.
    static void uninstall();

    // The user's login shell: $SHELL, else zsh.
    static std::string loginShell();
    // Whether the user's login shell has ~/.local/bin on its PATH. A shell that does
    // not answer within `timeout` is stopped and counts as no.
    static bool isLocalBinOnPath(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The line that puts ~/.local/bin on the PATH, and its mark.
    static constexpr std::string_view kZprofileLine =
        "\nexport PATH=\"$HOME/.local/bin:$PATH\"  # added by Ombrivel for the ombrix command\n";
    static constexpr std::string_view kZprofileMarker = "added by Ombrivel";
    // Appends the line to ~/.zprofile unless the mark is there. A profile that exists
    // but cannot be read is an error rather than empty, and a linked profile is
    // appended to where it lies. Throws platform::FileError.
    static void addToZprofile();

    // The start-up file through which a login `shell` (a path or a name) would pick
    // up ~/.local/bin: zsh reads ~/.zprofile; bash the first of ~/.bash_profile and
    // ~/.bash_login that exists, else ~/.profile; fish every file of its conf.d
    // folder, of which ombrix.fish is Ombrivel's; any other shell ~/.profile.
    static std::filesystem::path profileURL(const std::string& shell);
    // The line that file gets: fish speaks its own language.
    static std::string profileLine(const std::string& shell);
    // Adds the line to the login shell's start-up file, as addToZprofile does, and
    // returns that file. Throws platform::FileError.
    static std::filesystem::path addToProfile();

    // The Space's Terminal.command: runs the script as the Space, with the command's
    // words, each reaching the script as one argument.
    static std::string terminalCommandText(const Space& space, const std::vector<std::string>& command);
    // Refreshes the command files, writes the Space's command file and opens it in a
    // new window of the chosen terminal (else the first one installed). Throws
    // platform::FileError, and NoTerminalError when no terminal is installed.
    static void openTerminal(const Space& space, const std::vector<Space>& spaces, const TerminalApp& app,
                             const std::vector<std::string>& command = {});

    // The installed terminal a choice opens: the chosen one, else the first of
    // platform::installedTerminals(); nothing when there is none.
    static std::optional<platform::TerminalEmulator> terminalFor(const TerminalApp& app);
    // The same among terminals found earlier.
    static std::optional<platform::TerminalEmulator>
    terminalFor(const TerminalApp& app, const std::vector<platform::TerminalEmulator>& installed);
};

} // namespace ovl
