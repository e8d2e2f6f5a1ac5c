// The identity a copy gets: its Info.plist, and the launcher that starts the app as
// the Space.

#include "builder/SpaceBuilder.h"

#include "model/Folders.h"
#include "platform/FileError.h"
#include "platform/InfoPlist.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ovl::SpaceBuilder {

namespace fs = std::filesystem;
using platform::PropertyArray;
using platform::PropertyDictionary;
using platform::PropertyListDocument;
using platform::PropertyValue;

namespace {

constexpr const char* kTicketPrefix = "hand-off-";
// A launcher waits ten seconds for Ombrivel; a ticket much older than that is one a
// launcher killed while it waited left behind.
constexpr auto kStaleTicketAge = std::chrono::minutes(1);
constexpr const char* kNotADictionary = "The app\u2019s Info.plist couldn\u2019t be read.";

// An array whose entries are all dictionaries; nothing for any other value.
std::optional<PropertyArray> arrayOfDictionaries(const std::optional<PropertyValue>& value)
{
    if (!value || !value->as<PropertyArray>())
        return std::nullopt;
    for (const auto& entry : *value->as<PropertyArray>())
        if (!entry.as<PropertyDictionary>())
            return std::nullopt;
    return *value->as<PropertyArray>();
}

bool isBlank(const std::string& text)
{
    return text.find_first_not_of(" \t") == std::string::npos;
}

// A name in a comment line stays on that line.
std::string oneLine(std::string text)
{
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

// A start from the desktop (taskbar, app menu, a file opened with the copy) is handed
// to the running Ombrivel, which starts this launcher again as its own child, so it
// knows the copy as the Space's as when the Space is opened in it. The arguments go
// as words of their own; "--" keeps one that looks like an option from being read as
// one. When Ombrivel is not running, does not answer or refuses, the copy starts here,
// unless Ombrivel took the start's ticket meanwhile (it answered too late): only a
// ticket that is gone means that, so a removal that failed otherwise still starts it.
std::string handOffLines(const Space& space)
{
    const std::string tickets = shellQuoted((spaceFolderURL(space) / kTicketPrefix).string() + "XXXXXXXX");
    std::string lines = "if [ -z \"${" + std::string(kStartedByOmbrivelVariable) +
                        ":-}\" ] && command -v busctl >/dev/null 2>&1 &&\n";
    lines += "  ticket=$(mktemp " + tickets + " 2>/dev/null); then\n";
    lines += "  if busctl --user --auto-start=no --timeout=10 -- call " + std::string(kHandOffService) + " " +
             kHandOffObject + " " + kHandOffInterface + " " + kHandOffMethod + " sassss " +
             shellQuoted(space.id.toString()) +
             " \"$#\" \"$@\" \"${DESKTOP_STARTUP_ID:-}\" \"${XDG_ACTIVATION_TOKEN:-}\" \"${ticket##*/}\" "
             ">/dev/null 2>&1; then\n";
    lines += "    exit 0\n  fi\n";
    lines += "  rm -- \"$ticket\" 2>/dev/null || [ -e \"$ticket\" ] || exit 0\n";
    lines += "fi\n";
    lines += "unset " + std::string(kStartedByOmbrivelVariable) + "\n";
    return lines;
}

// The Space's folder, opened for its tickets: a link put in the folder's place is not
// followed, so no file of another folder is ever taken for a ticket.
int openTicketFolder(const Space& space)
{
    return ::open(spaceFolderURL(space).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isTicketName(std::string_view name)
{
    if (!name.starts_with(kTicketPrefix))
        return false;
    const std::string_view rest = name.substr(std::string_view(kTicketPrefix).size());
    return !rest.empty() && rest.size() <= 32 && std::all_of(rest.begin(), rest.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

} // namespace

bool takeHandOffTicket(const Space& space, std::string_view ticket)
{
    if (!isTicketName(ticket))
        return false;
    const int folder = openTicketFolder(space);
    if (folder < 0)
        return false;
    // unlinkat() succeeds for one caller only: the launcher's own removal or this one.
    const bool taken = ::unlinkat(folder, std::string(ticket).c_str(), 0) == 0;
    ::close(folder);
    return taken;
}

void removeStaleHandOffTickets(const Space& space)
{
    const int folder = openTicketFolder(space);
    if (folder < 0)
        return;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listing < 0 ? nullptr : ::fdopendir(listing);
    if (!entries) {
        if (listing >= 0)
            ::close(listing);
        ::close(folder);
        return;
    }
    const auto oldest =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now() - kStaleTicketAge);
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(entries)) {
        struct stat info {};
        if (isTicketName(entry->d_name) &&
            ::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
            info.st_mtime < oldest)
            stale.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string& name : stale)
        ::unlinkat(folder, name.c_str(), 0);
    ::close(folder);
}

PropertyListDocument editInfoPlist(PropertyListDocument info, const Space& space)
{
    info.setValue("CFBundleIdentifier", space.copyBundleID());
    info.setValue("CFBundleExecutable", "OVLLauncher");
    info.setValue("CFBundleDisplayName", space.displayName());
    info.removeValue("CFBundleIconName");
    info.setValue("CFBundleIconFile", "OmbrivelIcon");

    if (auto types = arrayOfDictionaries(info.value("CFBundleDocumentTypes"))) {
        for (auto& type : *types)
            (*type.as<PropertyDictionary>())["LSHandlerRank"] = "Alternate";
        info.setValue("CFBundleDocumentTypes", *types);
    }
    if (auto exported = arrayOfDictionaries(info.value("UTExportedTypeDeclarations"))) {
        PropertyArray imported =
            arrayOfDictionaries(info.value("UTImportedTypeDeclarations")).value_or(PropertyArray{});
        imported.insert(imported.end(), exported->begin(), exported->end());
        info.setValue("UTImportedTypeDeclarations", imported);
        info.removeValue("UTExportedTypeDeclarations");
    }
    for (const char* key : {"NSServices", "SMPrivilegedExecutables", "SMAuthorizedClients"})
        info.removeValue(key);
    for (const char* key : {"SUEnableAutomaticChecks", "SUAutomaticallyUpdate", "SUAllowsAutomaticUpdates"})
        info.setValue(key, false);

    info.setValue("OVLSpaceID", space.id.toString());
    info.setValue("OVLSpaceName", space.name);
    info.setValue("OVLSourceBundleID", space.source.bundleID);
    info.setValue("OVLSourcePath", space.source.path);
    info.setValue("OVLRecipe", kCurrentRecipe);
    return info;
}

void rewriteInfoPlist(const fs::path& stagedCopy, const Space& space)
{
    const fs::path file = platform::infoPlistFile(stagedCopy);
    PropertyListDocument info;
    try {
        info = PropertyListDocument::read(file);
    } catch (const platform::PropertyListError&) {
        // A well-formed list of something else is not an app's Info.plist; a damaged
        // one keeps the reader's own description.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const auto parsed = platform::parsePropertyList(bytes.str());
        if (parsed && parsed->type() != PropertyValue::Type::Dictionary)
            throw BuildError(kNotADictionary, {});
        throw;
    }
    editInfoPlist(std::move(info), space).save(file);
}

std::string shellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

EnvironmentPairs launcherEnvironment(const Space& space)
{
    const fs::path spaceFolder = spaceFolderURL(space);
    const std::string home = (spaceFolder / "Home").string();
    const bool native = space.engine == AppEngine::Native;
    const auto& options = space.options;

    EnvironmentPairs pairs = {
        {"OVL_SPACE_ID", space.id.toString()},
        {"OVL_SPACE_NAME", space.name},
        {"OVL_SPACE_COLOR", space.colorHex},
        {"OVL_SPACE_ROOT", spaceFolder.string()},
        {"OVL_MUTE_FILE", (spaceFolder / "muted-until").string()},
        {"OVL_TITLEBAR", options.showInTitleBar ? "1" : "0"},
        {"CFFIXED_USER_HOME", home},
        {"OVL_SPACE_HOME", home},
    };
    if (native || options.privateHomeFolder) {
        pairs.emplace_back("HOME", home);
        // Programs here keep their settings where the XDG variables say, and a desktop
        // session sets those for the user's own home: they follow the private home.
        pairs.emplace_back("XDG_CONFIG_HOME", home + "/.config");
        pairs.emplace_back("XDG_DATA_HOME", home + "/.local/share");
        pairs.emplace_back("XDG_CACHE_HOME", home + "/.cache");
        pairs.emplace_back("XDG_STATE_HOME", home + "/.local/state");
        pairs.emplace_back("GSETTINGS_BACKEND", "keyfile");
    }
    if (native) {
        pairs.emplace_back("OVL_GROUPS", "1");
        pairs.emplace_back("OVL_KEYCHAIN", options.separateKeychain ? "1" : "0");
    }
    if (options.separateCommandLineTools) {
        const auto commandLine = commandLineEnvironment(space);
        pairs.insert(pairs.end(), commandLine.begin(), commandLine.end());
    }
    // The runtime library draws on X11; the copy must not pick a Wayland back-end.
    pairs.emplace_back("GDK_BACKEND", "x11");
    pairs.emplace_back("QT_QPA_PLATFORM", "xcb");
    return pairs;
}

EnvironmentPairs commandLineEnvironment(const Space& space)
{
    const fs::path slugFolder = commandLineRootURL() / space.cliSlug;
    EnvironmentPairs pairs = {
        {"OMBRIX", space.name},
        {"OMBRIX_SLUG", space.cliSlug},
        {"OMBRIX_COLOR", "#" + space.colorHex},
    };
    for (const auto& [folder, variable] : kCommandLineToolFolders)
        pairs.emplace_back(variable, (slugFolder / folder).string());
    return pairs;
}

std::vector<std::string> launcherArguments(const Space& space)
{
    std::vector<std::string> arguments;
    if (space.engine != AppEngine::Native) {
        arguments.push_back("--user-data-dir=" + (spaceFolderURL(space) / "Data").string());
        if (space.options.skipKeychainPrompts) {
            arguments.push_back("--use-mock-keychain");
            // The mock keychain means nothing here: the engine keeps its key in the
            // desktop's keyring, in one item the original and every copy share, and
            // may ask for a new keyring on first use. It reaches the keyring itself,
            // where the runtime library cannot step in; this keeps the key in the
            // Space's own profile.
            arguments.push_back("--password-store=basic");
        }
        arguments.push_back("--ozone-platform=x11");
    }
    for (const auto& argument : space.options.extraArguments)
        if (!isBlank(argument))
            arguments.push_back(argument);
    return arguments;
}

std::string frameworksFolder(const std::string& here)
{
    return here + "/../Frameworks";
}

std::string PrependedVariable::valueAfter(const std::optional<std::string>& previous) const
{
    if (!previous || previous->empty())
        return entry;
    return entry + separator + *previous;
}

namespace {

// Whether the loader takes `path` whole in LD_PRELOAD, which it splits at blanks and
// colons, and the launcher can write it between double quotes as it stands.
bool preloadsByPath(const std::string& path)
{
    return path.starts_with('/') && path.find_first_of(" :\t\n\"$`\\") == std::string::npos;
}

} // namespace

AppStart appStart(const std::string& program, const std::string& frameworks)
{
    AppStart start{
        // The runtime library starts its work only in the process of this program.
        .programVariables = {{"OVL_EXEC", program}},
        .iconFile = frameworks + "/../Resources/OmbrivelIcon.icns",
        .libraryFile = frameworks + "/" + kRuntimeLibraryFileName,
        .libraryVariables = {},
    };
    // The copy's Frameworks folder links to the kept library, which is preloaded by its
    // path. Where that path cannot stand in LD_PRELOAD, the library is preloaded by its
    // bare name and found through the library path; but then the loader looks for every
    // library a program loads in that folder first (and in a subfolder for each
    // processor level), which costs a small program more than the library itself.
    const std::string kept = (runtimeFolder() / kRuntimeLibraryFileName).string();
    if (preloadsByPath(kept))
        start.libraryVariables = {{"LD_PRELOAD", kept, ' '}};
    else
        start.libraryVariables = {{"LD_LIBRARY_PATH", frameworks, ':'},
                                  {"LD_PRELOAD", kRuntimeLibraryFileName, ' '}};
    return start;
}

std::string launcherScript(const Space& space, const CopyProgram& program)
{
    const std::string executable = "\"$HERE/\"" + shellQuoted(program.executableName);
    std::string script = "#!/bin/sh\n";
    script += "# Ombrivel launcher for the \u201C" + oneLine(space.name) + "\u201D Space of " +
              oneLine(space.source.name) + ".\n";
    script += "# Generated: Ombrivel rewrites this file whenever the Space is rebuilt.\n";
    script += "HERE=\"$(cd \"$(dirname \"$0\")\" && pwd)\"\n";
    script += handOffLines(space);
    for (const auto& [variable, value] : launcherEnvironment(space))
        script += "export " + variable + "=" + shellQuoted(value) + "\n";
    if (!program.appName.empty())
        script += "export OVL_APP_NAME=" + shellQuoted(program.appName) + "\n";
    const AppStart start = appStart(executable, frameworksFolder("$HERE"));
    // Kept through every exec: the library comes alive in the first program of this
    // process that is no wrapper, whatever the wrappers call it.
    script += "export " + std::string(kLauncherPidVariable) + "=$$\n";
    for (const auto& [variable, value] : start.programVariables)
        script += "export " + variable + "=" + value + "\n";
    script += "export " + std::string(kIconVariable) + "=\"" + start.iconFile + "\"\n";
    script += "if [ -f \"" + start.libraryFile + "\" ]; then\n";
    for (const auto& list : start.libraryVariables)
        script += "  export " + list.variable + "=\"" + list.entry + "${" + list.variable + ":+" +
                  list.separator + "$" + list.variable + "}\"\n";
    script += "fi\n";
    // Ombrivel looks for running copies only once told that one starts: the note
    // carries this process's id, which the app's program keeps. A missing notes folder
    // (Remove Everything takes it while Ombrivel runs on) is made here, never its
    // parent: a support folder that was removed stays removed.
    const std::string notes = shellQuoted(launchNotesFolderURL().string());
    script += "[ -d " + notes + " ] || mkdir -m 700 " + notes + " 2>/dev/null\n";
    script += "true 2>/dev/null >>" + notes + "\"/$$\"\n";
    // Started as its desktop entry starts it, through the wrapper when there is one;
    // the library still acts only in the program the wrapper ends in.
    script +=
        "exec " + (program.startProgram ? shellQuoted(program.startProgram->string()) : executable) + " ";
    std::vector<std::string> arguments = program.arguments;
    for (auto& argument : launcherArguments(space))
        arguments.push_back(std::move(argument));
    for (const auto& argument : arguments)
        script += shellQuoted(argument) + " ";
    script += "\"$@\"\n";
    return script;
}

} // namespace ovl::SpaceBuilder
