/*
 * Reads the arguments in one pass from left to right into a CommandLine, and holds the help text.
 * An argument goes to the first branch that claims it, so the order of the branches decides the
 * meaning: clone files first, then links and files, then options. An engaged toClone and
 * optionsEnded change how later arguments are read, and neither is switched back. Help, version
 * and a refusal end the pass at once, with what was collected before them still in the result.
 */
#include "shell/CommandLine.h"

#include "platform/Autostart.h"
#include "platform/FileManagerActions.h"
#include "shell/DesktopIntegration.h"

#include <string_view>

namespace ovl {

namespace {

constexpr std::string_view kInstallOption = "--install-desktop-integration";

QString argumentText(const std::string& argument)
{
    return QString::fromLocal8Bit(argument.data(), static_cast<qsizetype>(argument.size()));
}

bool isSessionOption(const std::string& argument)
{
    return argument == "-session" || argument == "--session";
}

} // namespace

CommandLine CommandLine::parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // Tested before the rest, so that even "--" or "--help" is kept as a file once cloning was
        // asked for. With no file after the clone option, toClone is engaged but empty.
        if (line.toClone) {
            *line.toClone << argumentText(argument);
        } else if (optionsEnded || argument.size() < 2 || argument.front() != '-') {
            // An empty argument and a lone "-" land here too, being shorter than two characters;
            // the size test also keeps front() from being called on an empty string. After "--",
            // so does "--version".
            line.toOpen << argumentText(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            line.action = Action::Help;
            return line;
        } else if (argument == "--version") {
            line.action = Action::Version;
            return line;
        } else if (argument == platform::FileManagerActions::kCloneOption) {
            // Every argument after it is a chosen file, whatever its name looks like.
            line.toClone.emplace();
        } else if (argument == DesktopIntegration::kBackgroundArgument ||
                   argument == platform::Autostart::kLoginItemArgument) {
            line.options << argumentText(argument);
        } else if (isSessionOption(argument) && i + 1 < arguments.size()) {
            // A session manager restoring the desktop starts the toolkit's apps with
            // the session they were saved in. Ombrivel keeps no state of a session, so
            // a restored start is an ordinary one.
            ++i;
        } else if (argument == kInstallOption && arguments.size() == 1) {
            // Accepted only when it is the sole argument: with "--background" beside it the count
            // is 2, and the branch below refuses it with a message of its own.
            line.action = Action::InstallDesktopIntegration;
        } else {
            // A session option that comes last, with no value after it, also ends here as an
            // unknown option.
            line.action = Action::Refuse;
            line.error = argument == kInstallOption ? std::string(kInstallOption) + " takes nothing beside it"
                                                    : "unknown option \u201c" + argument + "\u201d";
            return line;
        }
    }
    return line;
}

std::string CommandLine::usage()
{
    return "Usage: Ombrivel [OPTION]... [LINK | FILE]...\n"
           "Runs separate copies (Spaces) of an app side by side, each with its own account.\n"
           "\n"
           "  LINK                 an ombrivel:// command, such as ombrivel://open/Work\n"
           "  FILE                 a Space's backup (.ombrix) to restore, or an app folder to make a Space "
           "of\n"
           "\n"
           "  --clone FILE...      make a new Space of each chosen app (a desktop entry or an app folder);\n"
           "                       every argument after it is a file, whatever its name\n"
           "  --background         start without showing a window\n"
           "  --login-item         start as at login: open the Spaces that open at login\n"
           "  --install-desktop-integration\n"
           "                       set up Ombrivel's entry, links, backups and file-manager actions\n"
           "                       for this user, then end\n"
           "  --                   every argument after it is a link or a file\n"
           "  -h, --help           show this help and end\n"
           "      --version        show Ombrivel's version and end\n"
           "\n"
           "Started again while it runs, Ombrivel hands what it was given to the running one.\n";
}

} // namespace ovl
