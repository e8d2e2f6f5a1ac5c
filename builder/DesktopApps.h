#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ovl {

// Installed desktop applications as sources for Spaces. On Linux an installed app is
// a desktop entry that starts a program, not a bundle; this layer presents each one
// as a small bundle made under the support folder (Info.plist from the entry, the
// program reached through Contents/MacOS, the entry's icon), so the catalogue,
// inspection, building and rebuilding treat it like any other app bundle.
namespace DesktopApps {

// One visible application entry and what it runs.
struct DesktopApp {
    std::string id; // the desktop-file id without ".desktop"
    std::string name;
    std::filesystem::path entryFile;
    std::filesystem::path program;       // what Exec names, found on the PATH
    std::filesystem::path realProgram;   // behind links and wrapper scripts
    std::vector<std::string> arguments;  // Exec's own arguments, field codes dropped
    std::vector<std::string> urlSchemes; // from MimeType=x-scheme-handler/…
    std::optional<std::filesystem::path> iconFile;
    // The package's, when a package owns the program; else the entry's own
    // X-…-Version, when it has one.
    std::string version;
    std::optional<std::string> unsupportedReason;
    // What a Space of it cannot keep apart, for apps that can still be copied.
    std::optional<std::string> limitedReason;

    bool operator==(const DesktopApp&) const = default;
};

// The version of the Debian package that installed each of `programs`, from dpkg's
// own files under `dpkgFolder` (the file lists in info/, then status); a program no
// installed package owns is left out. Only files are read: no program is run.
std::map<std::filesystem::path, std::string>
packageVersions(const std::vector<std::filesystem::path>& programs,
                const std::filesystem::path& dpkgFolder = "/var/lib/dpkg");

// The folder under the support root that holds the bundles made for desktop apps.
std::filesystem::path sourcesFolder();

// Every visible application entry of the XDG data folders (the user's first; the
// first entry of an id wins) whose program can be found. Ombrivel's own entries and
// those of its copies are left out. Nothing in Exec is ever run.
std::vector<DesktopApp> findInstalled();

// The program a launcher really starts: links resolved, and wrapper scripts that end
// by exec'ing another program followed to it. The program itself when nothing leads
// further.
std::filesystem::path resolveRealProgram(const std::filesystem::path& program);

// Whether `start`, a start program named in a bundle's Info.plist, may start the
// bundle's `executable`: an absolute path of a program that ends in that very one.
bool leadsToProgram(const std::filesystem::path& start, const std::filesystem::path& executable);

// Brings `folder` in line with `apps`: makes or updates one bundle per app (files are
// rewritten only when their contents change, so change stamps stay put) and removes
// bundles of apps that are gone. Only bundles this layer made are ever removed.
// Returns each app's bundle by the app's id.
std::map<std::string, std::filesystem::path> syncSourceBundles(const std::vector<DesktopApp>& apps,
                                                               const std::filesystem::path& folder);

// The bundle of the installed app whose desktop entry file is `entryFile`, made with
// the others in `folder`: the installed file itself, or a file of the same desktop id
// elsewhere (such as a copy on the desktop). Nothing when no installed app has it.
// Asks the package manager, so it blocks.
std::optional<std::filesystem::path> sourceBundleForEntry(const std::filesystem::path& entryFile,
                                                          const std::filesystem::path& folder);

// The Info.plist key naming the desktop entry a source bundle was made from.
inline constexpr const char* kDesktopEntryKey = "OVLDesktopEntry";
// The Info.plist key with Exec's own arguments, passed before the Space's.
inline constexpr const char* kArgumentsKey = "OVLArguments";
// The Info.plist key with the program the desktop entry starts when that is not the
// real program itself: a distribution's wrapper script, which sets the app's flags
// before it execs the program, or a link to the program.
inline constexpr const char* kStartProgramKey = "OVLStartProgram";
// The Info.plist key that marks an app Ombrivel cannot make Spaces of, with why.
inline constexpr const char* kUnsupportedKey = "OVLUnsupportedReason";
// The Info.plist key with what a Space of an app that can be copied cannot keep apart.
inline constexpr const char* kLimitedKey = "OVLLimitedReason";

} // namespace DesktopApps
} // namespace ovl
