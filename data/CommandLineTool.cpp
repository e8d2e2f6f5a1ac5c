/*
 * Maintains the ombrix command on disk, puts it within reach of the user's shell and starts it in
 * a terminal for a Space. refresh writes the script, the .spaces table and the shell start-up
 * files; openTerminal calls it first so that the launched command finds current records. install
 * only links to the script and does not write it, so a refresh has to have run for the link to
 * lead anywhere. The PATH functions ask the login shell what it sees and add a line to the profile
 * that shell reads.
 */
#include "data/CommandLineTool.h"

#include "CommandLineTexts.h"

#include "builder/Shell.h"
#include "data/FileItems.h"
#include "data/PlainText.h"
#include "model/Folders.h"
#include "model/lock/UnicodeText.h"
#include "platform/AtomicFile.h"
#include "platform/Environment.h"
#include "platform/FileError.h"
#include "platform/TerminalLauncher.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

namespace ovl {

namespace fs = std::filesystem;

namespace {

// The script knows nothing per Space; everything it learns comes from .spaces and its
// own environment. Runs under any POSIX shell. It names the version that wrote it.
const std::string kOmbrixScript = [] {
    // Only the first occurrence of the mark is replaced. Because the version becomes part of the
    // text, a new version differs from the script on disk and makes writeScriptIfChanged write it
    // again.
    std::string text(commandline::kOmbrixScript);
    const std::string_view mark = "@OVL_VERSION@";
    if (const std::size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), OVL_VERSION);
    return text;
}();

// The user's own start-up files live in ZDOTDIR when they set one, else in the home
// folder; the script hands that folder on as OMBRIX_REAL_ZDOTDIR.
const std::vector<std::pair<std::string, std::string>> kZshStartFiles = {
    {".zshenv",
     "[ -f \"${OMBRIX_REAL_ZDOTDIR:-$HOME}/.zshenv\" ] && . \"${OMBRIX_REAL_ZDOTDIR:-$HOME}/.zshenv\"\n"},
    {".zprofile",
     "[ -f \"${OMBRIX_REAL_ZDOTDIR:-$HOME}/.zprofile\" ] && . \"${OMBRIX_REAL_ZDOTDIR:-$HOME}/.zprofile\"\n"},
    {".zshrc",
     "[ -f \"${OMBRIX_REAL_ZDOTDIR:-$HOME}/.zshrc\" ] && . \"${OMBRIX_REAL_ZDOTDIR:-$HOME}/.zshrc\"\n"
     "# The Space's colour and name at the start of the prompt.\n"
     // The name goes in through psvar, which the prompt shows as it is: neither
     // prompt escapes nor (with PROMPT_SUBST) substitutions in it take effect.
     "psvar[9]=$OMBRIX; PROMPT=\"%F{${${OMBRIX_COLOR:-red}//[^#[:alnum:]]/}}\u25cf %9v%f $PROMPT\"\n"},
};

// bash reads the system's bashrc and then this file in place of the user's ~/.bashrc.
const std::string kBashStartFile(commandline::kBashStartFile);

// A word in single quotes that a POSIX shell reads back unchanged.
std::string shellQuoted(std::string_view word)
{
    // A single quote cannot be escaped inside single quotes, so each one closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes '' and
    // still counts as an argument.
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

void writeScriptIfChanged()
{
    const fs::path script = CommandLineTool::scriptURL();
    createFolder(script.parent_path());
    std::optional<std::string> current;
    try {
        current = readFileIfPresent(script);
    } catch (const platform::FileError&) {
        // An unreadable script is written afresh, like a missing one.
    }
    // A missing or unreadable file leaves the optional empty, which never equals the text, so both
    // cases go on to the write.
    if (current == CommandLineTool::scriptText())
        return;
    platform::writeFileAtomicallyWithMode(script, CommandLineTool::scriptText(), 0755);
}

} // namespace

fs::path CommandLineTool::scriptURL()
{
    return supportRootURL() / "bin" / "ombrix";
}

const std::string& CommandLineTool::scriptText()
{
    return kOmbrixScript;
}

std::string CommandLineTool::rootAssignment()
{
    // The script looks in ~/.ombrix unless told otherwise.
    const fs::path root = commandLineRootURL();
    // An empty result means that nothing needs to be set, and callers test for it. A root of
    // /data/my cli gives OMBRIX_HOME='/data/my cli', ready to follow "export".
    if (root == platform::homeFolder() / ".ombrix")
        return {};
    return "OMBRIX_HOME=" + shellQuoted(root.string());
}

const std::vector<std::pair<std::string, std::string>>& CommandLineTool::zshFiles()
{
    return kZshStartFiles;
}

const std::string& CommandLineTool::bashFile()
{
    return kBashStartFile;
}

std::string CommandLineTool::spacesFileText(const std::vector<Space>& spaces)
{
    std::vector<const Space*> ordered;
    for (const Space& space : spaces)
        ordered.push_back(&space);
    // Sorts pointers, which spares copying the records and leaves the caller's list in its own
    // order. Being stable, it keeps Spaces with equal sortIndex in the order they came.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Space* a, const Space* b) { return a->sortIndex < b->sortIndex; });

    // A line break in a name would start a line of its own making; every control
    // character, TAB included, becomes a blank.
    std::string text;
    for (const Space* space : ordered) {
        // The order of these five fields is the format of .spaces, so a change here has to be
        // matched by whatever reads the file. A name holding a TAB, such as A, TAB, B, comes out
        // as "A B", which keeps the count at five; an empty field still keeps its separator.
        const std::string fields[] = {space->cliSlug, space->name, space->colorHex, space->source.name,
                                      space->copyBundleID()};
        for (std::size_t i = 0; i < std::size(fields); ++i) {
            if (i > 0)
                text += '\t';
            text += withControlCharactersAsBlanks(fields[i]);
        }
        text += '\n';
    }
    return text;
}

// The line goes in as an argument to "%s", since a percent sign in a path or error text would
// otherwise be taken as a format.
void CommandLineTool::systemLog(const std::string& line)
{
    ::syslog(LOG_USER | LOG_WARNING, "%s", line.c_str());
}

void CommandLineTool::refresh(const std::vector<Space>& spaces, const Log& log)
{
    // A failure is logged and not thrown, so callers carry on without an updated command. The
    // first error skips the remaining steps, while files written before it stay.
    try {
        writeScriptIfChanged();
        const fs::path root = commandLineRootURL();
        createPrivateFolder(root);
        platform::writeFileAtomically(root / ".spaces", spacesFileText(spaces));
        const fs::path zsh = root / ".zsh";
        createFolder(zsh);
        for (const auto& [name, text] : kZshStartFiles)
            platform::writeFileAtomically(zsh / name, text);
        const fs::path bash = root / ".bash";
        createFolder(bash);
        platform::writeFileAtomically(bash / ".bashrc", kBashStartFile);
    } catch (const std::exception& error) {
        log(std::string("Ombrivel: couldn\u2019t update the ombrix command: ") + error.what());
    }
}

fs::path CommandLineTool::linkFolderURL()
{
    return platform::homeFolder() / ".local" / "bin";
}

fs::path CommandLineTool::linkURL()
{
    return linkFolderURL() / "ombrix";
}

// Compares the text of the link with the script's path. A missing entry or an ordinary file makes
// read_symlink fail and counts as not installed, and so does a link to somewhere else; a link to
// the script counts even while the script itself is absent.
bool CommandLineTool::isInstalled()
{
    std::error_code error;
    const fs::path target = fs::read_symlink(linkURL(), error);
    return !error && target.string() == scriptURL().string();
}

void CommandLineTool::install()
{
    createFolder(linkFolderURL());
    const fs::path link = linkURL();
    // unlink cannot remove a folder, so this case is refused before anything is changed.
    if (isRealFolder(link))
        throw platform::FileError(EISDIR, "Couldn\u2019t install the command at", link);
    // symlink fails when the name exists, so an old link or file has to go first. ENOENT only
    // means there was nothing to replace.
    if (::unlink(link.c_str()) != 0 && errno != ENOENT)
        throw platform::FileError(errno, "Couldn\u2019t replace", link);
    if (::symlink(scriptURL().c_str(), link.c_str()) != 0)
        throw platform::FileError(errno, "Couldn\u2019t create", link);
}

void CommandLineTool::uninstall()
{
    // A file or link of the same name that leads elsewhere is not ours to delete.
    if (isInstalled())
        ::unlink(linkURL().c_str());
}

std::string CommandLineTool::loginShell()
{
    const std::optional<std::string> shell = platform::environmentValue("SHELL");
    return shell && !shell->empty() ? *shell : "/bin/zsh";
}

namespace {

// The callers choose by bare name, so "/usr/local/bin/fish" and "/usr/bin/fish" are both treated
// as "fish".
std::string shellName(const std::string& shell)
{
    return fs::path(shell).filename().string();
}

// Appends `line` to `profile` unless the mark is there; a linked profile is added to
// where it lies.
void addLineOnce(fs::path profile, std::string_view line)
{
    std::error_code error;
    // symlink_status looks at the link itself, where status would report on the file it leads to
    // and the link would go unnoticed.
    if (fs::symlink_status(profile, error).type() == fs::file_type::symlink) {
        profile = fs::weakly_canonical(profile, error);
        if (error)
            throw platform::FileError(error.value(), "Couldn\u2019t read", profile);
    }
    // A missing profile reads as empty text and is then created with the line alone. Existing text
    // is kept in front of the line.
    const std::string text = readFileIfPresent(profile).value_or("");
    if (text.find(CommandLineTool::kZprofileMarker) != std::string::npos)
        return;
    createFolder(profile.parent_path());
    platform::writeFileAtomically(profile, text + std::string(line));
}

} // namespace

bool CommandLineTool::isLocalBinOnPath(std::chrono::milliseconds timeout)
{
    const std::string shell = loginShell();
    // fish keeps PATH as a list and echoes it with blanks between the entries.
    const std::string printPath = shellName(shell) == "fish" ? "string join : $PATH" : "echo $PATH";
    // Asks the shell itself, because this process may have been started with another PATH. Run as
    // a login and interactive shell, it reads the user's start-up files before printing.
    const Shell::Result result = Shell::runSynchronously(shell, {"-lic", printPath}, std::nullopt, timeout);
    const std::string wanted = linkFolderURL().string();
    std::size_t start = 0;
    // Entries are compared whole, so ".local/bin2" does not pass for ".local/bin". With
    // "/usr/bin:/home/x/.local/bin" and a line break, the first entry ends at 8 and the second
    // starts at 9, where trimming drops the break. After the last entry find returns npos, min
    // turns that into the size, and start moves past it to end the loop.
    while (start <= result.output.size()) {
        const std::size_t end = std::min(result.output.find(':', start), result.output.size());
        if (unicode::trimWhitespaceAndNewlines(std::string_view(result.output).substr(start, end - start)) ==
            wanted)
            return true;
        start = end + 1;
    }
    return false;
}

void CommandLineTool::addToZprofile()
{
    addLineOnce(platform::homeFolder() / ".zprofile", kZprofileLine);
}

fs::path CommandLineTool::profileURL(const std::string& shell)
{
    const fs::path home = platform::homeFolder();
    const std::string name = shellName(shell);
    if (name == "zsh")
        return home / ".zprofile";
    // fish reads each .fish file in conf.d at start, so a file of its own leaves the user's
    // config.fish alone.
    if (name == "fish")
        return home / ".config" / "fish" / "conf.d" / "ombrix.fish";
    // A bash login shell reads only the first it finds of .bash_profile, .bash_login and .profile.
    // An existing one is therefore added to, and none is created, as a new .bash_profile would
    // keep .profile from being read.
    if (name == "bash") {
        for (const char* file : {".bash_profile", ".bash_login"}) {
            std::error_code error;
            if (fs::exists(fs::symlink_status(home / file, error)))
                return home / file;
        }
    }
    return home / ".profile";
}

std::string CommandLineTool::profileLine(const std::string& shell)
{
    // fish does not share the POSIX syntax for setting variables, so it gets its own line. The
    // contains test keeps the folder from being put on PATH twice.
    if (shellName(shell) == "fish")
        return "\ncontains -- $HOME/.local/bin $PATH; or set -gx PATH $HOME/.local/bin $PATH"
               "  # added by Ombrivel for the ombrix command\n";
    return std::string(kZprofileLine);
}

fs::path CommandLineTool::addToProfile()
{
    // The shell is looked up once and used for both, so the line's syntax fits the file it goes
    // into.
    const std::string shell = loginShell();
    const fs::path profile = profileURL(shell);
    addLineOnce(profile, profileLine(shell));
    return profile;
}

std::string CommandLineTool::terminalCommandText(const Space& space, const std::vector<std::string>& command)
{
    std::string text = "#!/bin/sh\nclear\n";
    if (const std::string root = rootAssignment(); !root.empty())
        text += "export " + root + "\n";
    // exec replaces the sh process with the script, so no extra shell waits behind it. Each word
    // is quoted by itself: the slug work with the command ls, "a b" ends in 'work' 'ls' 'a b', and
    // "a b" stays one argument.
    text += "exec " + shellQuoted(scriptURL().string()) + " " + shellQuoted(space.cliSlug);
    for (const std::string& word : command)
        text += " " + shellQuoted(word);
    return text + "\n";
}

void CommandLineTool::openTerminal(const Space& space, const std::vector<Space>& spaces,
                                   const TerminalApp& app, const std::vector<std::string>& command)
{
    refresh(spaces);
    constexpr const char* kName = "Terminal.command";
    const platform::FolderHandle folder = openSpaceFolder(space);
    // The name is fixed, so each opening overwrites the Space's previous command file. The mode
    // makes it executable, which its #!/bin/sh line relies on when it is run directly.
    platform::writeFileAtomicallyWithMode(folder, kName, terminalCommandText(space, command), 0755);
    const fs::path file = folder.path() / kName;

    // The lookup comes after the writes, so when no terminal is found the refreshed files and the
    // command file remain.
    const std::optional<platform::TerminalEmulator> terminal = terminalFor(app);
    if (!terminal)
        throw NoTerminalError("No terminal was found on this computer. Install one, for example with "
                              "\u201Csudo apt install " +
                              platform::suggestedTerminalPackage() + "\u201D, then try again.");
    platform::openInTerminal(*terminal, file);
}

std::optional<platform::TerminalEmulator> CommandLineTool::terminalFor(const TerminalApp& app)
{
    return terminalFor(app, platform::installedTerminals());
}

std::optional<platform::TerminalEmulator>
CommandLineTool::terminalFor(const TerminalApp& app, const std::vector<platform::TerminalEmulator>& installed)
{
    // An exact id match wins wherever it stands in the list. Otherwise the order of the list
    // decides, and only an empty list gives no terminal.
    const auto chosen = std::find_if(installed.begin(), installed.end(),
                                     [&](const auto& terminal) { return terminal.id == app.id; });
    if (chosen != installed.end())
        return *chosen;
    // A choice that has since been uninstalled falls back to what is there, the
    // standard terminal first.
    if (installed.empty())
        return std::nullopt;
    return installed.front();
}

} // namespace ovl
