/*
 * Finds the terminals on this machine and runs a script in one of them. installedTerminals()
 * gathers candidates from the standard command, $TERMINAL and the desktop entries;
 * openInTerminal() takes one, has terminalArguments() build its command line and launches it
 * detached. The arguments depend on the program's file name alone, not on where the candidate was
 * found.
 */
#include "platform/TerminalLauncher.h"

#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"
#include "platform/DetachedLaunch.h"
#include "platform/Environment.h"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>
#include <unistd.h>

namespace ovl::platform {

namespace fs = std::filesystem;

namespace {

// Has no row in conventions(), so under this name it is run with the default -e.
constexpr std::string_view kStandardProgram = "x-terminal-emulator";

// The words in `before` go between the program and the script.
struct Convention {
    std::string_view program;
    std::vector<std::string> before;
};

// How each terminal runs a command with its arguments in a new window. Tilix takes
// the command as one string that it splits as a shell would.
const std::array<Convention, 10>& conventions()
{
    // The array size is fixed: a new row needs the count raised, and too high a count would leave
    // rows with an empty name.
    static const std::array<Convention, 10> table{{
        {"gnome-terminal", {"--"}},
        {"konsole", {"-e"}},
        {"xfce4-terminal", {"-x"}},
        {"kitty", {}},
        {"alacritty", {"-e"}},
        {"foot", {}},
        {"wezterm", {"start", "--"}},
        {"tilix", {"-e"}},
        {"terminator", {"-x"}},
        {"xterm", {"-e"}},
    }};
    return table;
}

std::string shellQuoted(const std::string& word)
{
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so it closes them, adds an escaped one and
    // opens them again: it's becomes 'it'\''s'.
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A program named by a word: looked up on PATH, or a path the user may execute.
std::optional<fs::path> installedProgram(const std::string& word)
{
    if (word.empty())
        return std::nullopt;
    if (word.find('/') == std::string::npos)
        return findProgramOnPath(word);
    // A relative path with a slash is refused, as its meaning would hang on the current directory.
    if (fs::path(word).is_absolute() && ::access(word.c_str(), X_OK) == 0)
        return fs::path(word);
    return std::nullopt;
}

bool hasCategory(const std::string& categories, std::string_view wanted)
{
    std::size_t start = 0;
    while (start <= categories.size()) {
        // After the last ';' find() gives npos, the largest value, which min() cuts to the length;
        // start then passes the end and the loop stops. Whole items are compared, so
        // "XTerminalEmulator" does not match.
        const std::size_t end = std::min(categories.find(';', start), categories.size());
        if (std::string_view(categories).substr(start, end - start) == wanted)
            return true;
        start = end + 1;
    }
    return false;
}

// A missing Type counts as Application. Only the first word of Exec is used, since
// terminalArguments() supplies the arguments.
std::optional<TerminalEmulator> terminalOfEntry(const std::string& id, const fs::path& file)
{
    const auto entry = DesktopEntry::load(file);
    if (!entry || entry->value("Desktop Entry", "Type").value_or("Application") != "Application" ||
        entry->booleanValue("Desktop Entry", "Hidden").value_or(false) ||
        !hasCategory(entry->value("Desktop Entry", "Categories").value_or(""), "TerminalEmulator"))
        return std::nullopt;
    const auto words = DesktopEntry::execArguments(entry->value("Desktop Entry", "Exec").value_or(""));
    const auto program = installedProgram(words.empty() ? std::string() : words.front());
    if (!program)
        return std::nullopt;
    return TerminalEmulator{id, entry->value("Desktop Entry", "Name").value_or(id), *program};
}

// The terminal desktop entries, the first of each id in the folders' order winning.
std::vector<TerminalEmulator> desktopTerminals()
{
    std::set<std::string> seen;
    std::vector<TerminalEmulator> terminals;
    for (const fs::path& folder : DefaultHandlers::applicationFolders()) {
        std::error_code error;
        // With the error_code overloads a missing or unreadable folder ends its loop instead of
        // throwing, and the next folder is tried.
        for (auto it = fs::recursive_directory_iterator(folder, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            // The id is the path below the folder with dashes for slashes: kde/term.desktop
            // becomes kde-term.desktop.
            std::string id = fs::relative(it->path(), folder, error).string();
            std::replace(id.begin(), id.end(), '/', '-');
            // The id is noted before the entry is read, so a hidden or unusable entry in an
            // earlier folder still masks the same id in later ones. The insert comes last, so that
            // rejected files claim no id.
            if (!DefaultHandlers::isValidDesktopId(id) || !it->is_regular_file(error) ||
                !seen.insert(id).second)
                continue;
            if (auto terminal = terminalOfEntry(id, it->path()))
                terminals.push_back(std::move(*terminal));
        }
    }
    std::sort(terminals.begin(), terminals.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    return terminals;
}

} // namespace

// The standard command comes first, then $TERMINAL, then the entries sorted by name. One program
// can appear more than once, as the sources are not compared with each other.
std::vector<TerminalEmulator> installedTerminals()
{
    std::vector<TerminalEmulator> terminals;
    if (auto standard = findProgramOnPath(std::string(kStandardProgram)))
        terminals.push_back({"terminal", "Standard terminal (x-terminal-emulator)", *standard});
    if (auto variable = environmentValue("TERMINAL"); variable) {
        if (auto program = installedProgram(*variable))
            terminals.push_back({"$TERMINAL", program->filename().string() + " ($TERMINAL)", *program});
    }
    for (auto& terminal : desktopTerminals())
        terminals.push_back(std::move(terminal));
    return terminals;
}

std::vector<std::string> terminalArguments(const fs::path& program, const fs::path& script)
{
    const std::string name = program.filename().string();
    const auto& table = conventions();
    const auto found =
        std::find_if(table.begin(), table.end(), [&](const auto& c) { return c.program == name; });
    // For /tmp/a.sh, konsole gets "-e /tmp/a.sh", wezterm "start -- /tmp/a.sh" and kitty just the
    // path; a name without a row gets -e.
    std::vector<std::string> arguments =
        found == table.end() ? std::vector<std::string>{"-e"} : found->before;
    arguments.push_back(name == "tilix" ? shellQuoted(script.string()) : script.string());
    return arguments;
}

void openInTerminal(const TerminalEmulator& terminal, const fs::path& script)
{
    try {
        launchDetached(terminal.program, terminalArguments(terminal.program, script));
    } catch (const std::system_error&) {
        // Like a workspace open without a completion handler: nobody hears the outcome.
    }
}

std::string suggestedTerminalPackage()
{
    const std::string desktop = environmentValue("XDG_CURRENT_DESKTOP").value_or("");
    // The variable can hold several names separated by colons, so each name is searched for within
    // it: "X:GNOME" gives gnome-terminal. The first match in table order wins.
    for (const auto& [name, package] :
         std::array<std::pair<std::string_view, std::string_view>, 4>{{{"GNOME", "gnome-terminal"},
                                                                       {"KDE", "konsole"},
                                                                       {"XFCE", "xfce4-terminal"},
                                                                       {"MATE", "mate-terminal"}}})
        if (desktop.find(name) != std::string::npos)
            return std::string(package);
    return "xterm";
}

} // namespace ovl::platform
