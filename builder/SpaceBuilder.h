#pragma once

#include "builder/AppInfo.h"
#include "builder/BuildStep.h"
#include "builder/SystemTools.h"
#include "model/BuildInfo.h"
#include "model/Space.h"
#include "platform/FolderHandle.h"
#include "platform/PropertyListDocument.h"

#include <array>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <QImage>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ovl {

// What the builder needs to make a Space's copy; a plain value handed over whole.
struct BuildPlan {
    Space space;    // the Space as it should be built, with its previous build
    AppInfo source; // the inspected original app
    // The original app's icon; none: the copy gets no Dock icon of its own.
    std::optional<QImage> baseIcon;
    // The runtime library to put into the copy; none when it was not found.
    std::optional<std::filesystem::path> shim;
    bool bringOverSettings = false;
};

// The one error a build ends with: the user-facing message and the whole build log.
class BuildError : public std::exception {
public:
    BuildError(std::string message, std::string log) : m_message(std::move(message)), m_log(std::move(log)) {}
    const std::string& message() const { return m_message; }
    const std::string& log() const { return m_log; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
    std::string m_log;
};

// The lines of one build's log, each stamped with the local time of day.
class BuildLog {
public:
    void add(const std::string& text);
    const std::vector<std::string>& lines() const { return m_lines; }
    // The lines joined by line feeds, with none after the last.
    std::string text() const;

private:
    std::vector<std::string> m_lines;
};

using EnvironmentPairs = std::vector<std::pair<std::string, std::string>>;

// Turns an installed app into a Space's signed, installed and registered copy, and
// keeps the files the copy reads at run time.
namespace SpaceBuilder {

// The recipe number written into every copy; a Space built by a lower one is outdated.
inline constexpr std::int64_t kCurrentRecipe = 7;

// Builds the Space's copy from scratch and installs it in place of the previous one.
// Blocking: runs on the caller's (background) thread, which is also where `progress`
// is called, once at the start of each step. Throws BuildError only.
BuildInfo build(const BuildPlan& plan, const std::function<void(BuildStep)>& progress,
                const SystemTools& tools = SystemTools::standard());

void log(BuildLog& buildLog, const std::string& text);
// Writes Logs/<short id>.log in the support root. Throws platform::FileError.
void writeLog(const Uuid& spaceID, const std::vector<std::string>& lines);
std::filesystem::path logFile(const Uuid& spaceID);

// How a build copied the app, as its log records it in the line of the copy step.
enum class CopyMethod {
    reflink,   // the copy shares its blocks with the original
    plainCopy, // the file system makes no reflinks: the copy takes room of its own
};
inline constexpr std::string_view kReflinkLogLine = "Copied as a reflink in ";
inline constexpr std::string_view kPlainCopyLogLine = "No reflink on this file system (";
// How the last build of the Space copied its app, from its log file; nothing when
// there is no log or that build ended before it copied.
std::optional<CopyMethod> lastCopyMethod(const Uuid& spaceID);
// The support root's "Building" folder: staged copies and copies moved aside.
std::filesystem::path buildingFolder();

// --- Space folders and private home ---

// Makes the Space folder, Data, the private home with its links to the user's
// folders and the command-line folders, then writes muted-until and lock.json.
// Throws platform::FileError for the first folder or file that cannot be made.
void prepareFolders(const Space& space);
// The folders prepareFolders makes or restricts inside a Space folder, relative to
// it: each must be a real folder wherever a Space folder comes from.
std::vector<std::filesystem::path> madeSpaceFolders();
// Makes, keeps or removes the link `name` of the private home to the same entry of
// the user's home. Never throws, and never reaches through a link in the private home.
void link(const std::string& name, bool share, const std::filesystem::path& userHome,
          const platform::FolderHandle& privateHome);
// The text of muted-until: empty, or the end of the mute in whole Unix seconds.
std::string mutedUntilText(const Space& space);
// Throw platform::FileError.
void writeMutedUntil(const Space& space);
void writeLockFile(const Space& space);

// --- Copy identity and launcher ---

// The command-line tools that get a folder of their own in each Space, and the
// variable that points each tool at it.
inline constexpr std::array<std::pair<const char*, const char*>, 3> kCommandLineToolFolders = {
    {{"claude", "CLAUDE_CONFIG_DIR"}, {"codex", "CODEX_HOME"}, {"gh", "GH_CONFIG_DIR"}}};

// The copy's Info.plist edits, keeping key order and the document's format.
platform::PropertyListDocument editInfoPlist(platform::PropertyListDocument info, const Space& space);
// Rewrites Contents/Info.plist of the staged copy. Throws platform::FileError, or
// BuildError when it is not a dictionary of a property list.
void rewriteInfoPlist(const std::filesystem::path& stagedCopy, const Space& space);
// The app a copy's launcher starts, as the copy's own Info.plist describes it.
struct CopyProgram {
    // The app's program in Contents/MacOS: the process the runtime library acts in.
    std::string executableName;
    // The arguments the program itself always takes (an installed desktop app's own,
    // from its entry); they come before the Space's.
    std::vector<std::string> arguments = {};
    // What starts the program when it is not started itself: the wrapper script an
    // installed desktop app's entry runs, which ends by exec'ing the program.
    std::optional<std::filesystem::path> startProgram = std::nullopt;
    // The app's name in what the runtime library shows (the lock cover's title).
    std::string appName = {};
};
// What the staged copy's Info.plist says of the program `executableName`.
CopyProgram copyProgram(const std::filesystem::path& stagedCopy, const std::string& executableName);
std::string launcherScript(const Space& space, const CopyProgram& program);
EnvironmentPairs launcherEnvironment(const Space& space);
EnvironmentPairs commandLineEnvironment(const Space& space);
std::vector<std::string> launcherArguments(const Space& space);
// A word in single quotes, each single quote inside written as '\''.
std::string shellQuoted(const std::string& text);

// The runtime library's file name in a copy's Contents/Frameworks folder, where it is
// a link to the kept library all copies share.
inline constexpr const char* kRuntimeLibraryFileName = "libOVLShim.so";
// The library's body beside the library in a build or an installation. The library
// loads it when a copy first needs it, and is of no use without it: a copy's app does
// not run when its body is missing.
inline constexpr const char* kRuntimeBodyFileName = "libOVLShimBody.so";
// The support root's "Runtime" folder, which keeps the library for all copies.
std::filesystem::path runtimeFolder();
// Keeps `library` and the body beside it as the runtime library all copies load. Each
// build's library and body are kept under names of that build (its library names the
// body it was built with), so that a copy started before an update, which may load its
// body hours later, finds its own; kept builds that no running copy may still load are
// removed. Returns the kept library: a link to the newest build's. Throws
// platform::FileError, also when the body is missing or `library` names none.
std::filesystem::path keepRuntimeLibrary(const std::filesystem::path& library);
// The body the kept library loads; empty when none is kept.
std::filesystem::path keptRuntimeBody();
// The copy's Frameworks folder as the launcher in the folder `here` reaches it.
std::string frameworksFolder(const std::string& here);

// A list variable the launcher sets by putting `entry` in front of what it holds.
struct PrependedVariable {
    std::string variable;
    std::string entry;
    char separator;

    // The value once set, when the variable held `previous` (unset or empty: nothing).
    std::string valueAfter(const std::optional<std::string>& previous) const;
};

// The launcher's process id, exported by the launcher for the runtime library.
inline constexpr const char* kLauncherPidVariable = "OVL_LAUNCHER_PID";
// Set by Ombrivel for the launchers it starts itself: such a start is not handed to
// it again. It only decides that; it is no proof of who started the copy.
inline constexpr const char* kStartedByOmbrivelVariable = "OVL_STARTED_BY_OMBRIVEL";
// Where a launcher started from the desktop hands its start to the running Ombrivel:
// the method OpenCopyOnce(s space, as arguments, s startupID, s activationToken,
// s ticket). Launchers written before tickets call OpenCopy, the same without one.
inline constexpr const char* kHandOffService = "com.quillfen.Ombrivel";
inline constexpr const char* kHandOffObject = "/com/quillfen/Ombrivel/Services";
inline constexpr const char* kHandOffInterface = "com.quillfen.Ombrivel.Services";
inline constexpr const char* kHandOffMethod = "OpenCopyOnce";
inline constexpr const char* kTicketlessHandOffMethod = "OpenCopy";
// A handed-off start carries a ticket: an empty file the launcher makes in the Space's
// folder, named "hand-off-" and letters or digits. Whoever removes it starts the copy,
// so a start Ombrivel takes too late for the launcher's wait runs once: by the launcher,
// which removed the ticket when it stopped waiting. True when this call removed the
// ticket; false when it was gone or the name is not a ticket's (nothing is removed).
bool takeHandOffTicket(const Space& space, std::string_view ticket);
// Removes the tickets left by launchers killed while they waited (a minute old and
// more); those of launchers waiting now stay.
void removeStaleHandOffTickets(const Space& space);
// The copy's badged icon, which the runtime library gives the copy's windows.
inline constexpr const char* kIconVariable = "OVL_ICON";

// What the launcher exports last, right before it execs the app's program: the
// program the runtime library acts in, the copy's icon file, and, when the library
// file is there, the variables that load it from the Frameworks folder.
struct AppStart {
    EnvironmentPairs programVariables;
    std::string iconFile;
    std::string libraryFile;
    std::vector<PrependedVariable> libraryVariables;
};
// `program` and `frameworks` are taken as they stand: the launcher passes shell
// words, a test the paths themselves.
AppStart appStart(const std::string& program, const std::string& frameworks);

// --- Signing, installation and registration ---

// Where this build installs the copy: installedAppURL of the Space, or, when another
// Space's copy (or anything else that is not this Space's) is there, the first of
// "<name> 2.app", "<name> 3.app"… that is free or this Space's.
std::filesystem::path destinationFor(const Space& space);
// Whether `bundle` is a copy made for the Space with this id (its OVLSpaceID).
bool isCopyOfSpace(const std::filesystem::path& bundle, const Uuid& spaceID);
// Moves the staged copy to `destination`, moving aside what was there and the copy
// at `oldLocation` when that one is this Space's copy in the applications folder.
// When a move fails, the copies moved aside go back and the error is thrown
// (platform::FileError). The copies moved aside are removed in the background.
void install(const std::filesystem::path& stagedCopy, const std::filesystem::path& destination,
             const std::optional<std::filesystem::path>& oldLocation, const Uuid& spaceID, BuildLog& buildLog,
             const SystemTools& tools = SystemTools::standard());
// Tells the desktop to forget the app and every app nested in it. Never throws.
void unregister(const std::filesystem::path& app, const SystemTools& tools = SystemTools::standard());
// Unregisters and removes a copy, moving it to the Trash when it cannot be removed.
// Never throws.
void removeApp(const std::filesystem::path& app, const SystemTools& tools = SystemTools::standard());

} // namespace SpaceBuilder

} // namespace ovl
