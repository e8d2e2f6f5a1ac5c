#pragma once

#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace ovl {

// What Ombrivel's command line asks for. The toolkit is given none of it: a file
// whose name reads like one of the toolkit's own options is still a file.
struct CommandLine {
    enum class Action {
        Run,
        Help,
        Version,
        // Sets up the desktop's knowledge of Ombrivel for this user, then ends.
        InstallDesktopIntegration,
        // A usage error; `error` says what.
        Refuse,
    };
    Action action = Action::Run;
    std::string error;
    // The options that shape the start: the login item's, the bus's background start.
    QStringList options;
    // ombrivel:// links and files (backups, app folders) to open.
    QStringList toOpen;
    // "Clone with Ombrivel": the chosen files, as they were given.
    std::optional<QStringList> toClone;

    // Reads the arguments after the program's name.
    static CommandLine parse(const std::vector<std::string>& arguments);
    // The text --help prints.
    static std::string usage();
};

} // namespace ovl
