#pragma once

#include "model/AppEngine.h"

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace ovl {

struct Space;

// Bringing the user's own settings, skills and extensions into a Space, so that it
// starts set up the way the user already works, without ever carrying a login
// across. The user's folders are only read; a run only ever adds to the Space:
// nothing there is replaced or deleted, and running it twice adds nothing the
// second time. Pure values and file work; no state, nothing persisted.
namespace SettingsCarryOver {

// What a rule carries; the order is that of the summary.
enum class Kind {
    skills,
    agents,
    commands,
    outputStyles,
    prompts,
    extensions,
    plugins,
    hooks,
    snippets,
    instructions,
    keybindings,
    settings,
    theme,
};

inline constexpr std::array<Kind, 13> kAllKinds = {
    Kind::skills,      Kind::agents,   Kind::commands, Kind::outputStyles, Kind::prompts,
    Kind::extensions,  Kind::plugins,  Kind::hooks,    Kind::snippets,     Kind::instructions,
    Kind::keybindings, Kind::settings, Kind::theme,
};
constexpr int rawValue(Kind kind)
{
    return static_cast<int>(kind);
}
std::optional<Kind> kindFromRawValue(int value);
// The kinds whose folder rules count the items they add (skills to extensions).
constexpr bool isCountedKind(Kind kind)
{
    return rawValue(kind) <= rawValue(Kind::extensions);
}

// JSON as the carry-over holds it: objects keep their keys sorted, which is the
// order merges walk them in and the order merged files are written in.
using JsonValue = nlohmann::json;

// Where settings come from.
struct Origin {
    // The user's home folder.
    std::filesystem::path home;
    // Where desktop apps keep their data folders and the GitHub CLI its
    // configuration (XDG_CONFIG_HOME); home/.config when left empty.
    std::filesystem::path configHome;

    std::filesystem::path resolvedConfigHome() const;

    // The signed-in user's folders, read from the environment.
    static Origin currentUser();
};

struct Rule {
    // `from` is a folder whose entries are copied into `to`.
    struct Folder {
        // Also merge into sub-folders that exist on both sides.
        bool deep = false;
        // Top-level names beginning with one of these texts are not copied.
        std::set<std::string> skipping;
    };
    // Decides which keys of a source object may travel.
    using Keep = JsonValue (*)(const JsonValue& object);
    // A path prefix to replace inside text values: `from` below the source folder,
    // `to` below the destination folder.
    struct Rewrite {
        std::string from;
        std::string to;
    };
    // `from` is a JSON file whose object is merged into the object at `to`, adding
    // only keys the destination lacks; depth 2 merges one level into objects both
    // sides have.
    struct Json {
        int depth = 1;
        Keep keep = nullptr;
        std::optional<Rewrite> rewrite;
    };
    // `from` is one file, copied only when `to` does not exist.
    struct File {};
    using Action = std::variant<Folder, Json, File>;

    // Relative paths below the profile's source and destination folders.
    std::string from;
    std::string to;
    Kind kind = Kind::settings;
    Action action;
};

// One row of the app table: the app's data-folder name and what to carry from it.
struct AppProfile {
    std::string folder;
    std::vector<Rule> rules;
};

// One source-to-destination pairing of a run.
struct Profile {
    std::string name;
    std::filesystem::path source;
    std::filesystem::path destination;
    std::vector<Rule> rules;
};

// What a run added.
struct Report {
    // One text per item added: the profile's name, ": " and what was added.
    std::vector<std::string> added;
    // For the counted kinds, the number of top-level items folder rules added.
    std::map<Kind, int> counts;
    // Every kind whose rule changed something, plus theme when a merged key names one.
    std::set<Kind> kinds;
    // The number of rules whose source exists, whether or not anything was new.
    int found = 0;

    bool operator==(const Report&) const = default;
};

// ---- The fixed tables ----

// Names no rule path may contain: logins, histories, sessions and browser state.
inline constexpr std::array<std::string_view, 18> kNeverCopied = {
    ".credentials.json", "projects",    "todos",         "shell-snapshots", "statsig",
    "history.jsonl",     "sessions",    "ide",           "auth.json",       "log",
    "hosts.yml",         "Cookies",     "Local Storage", "IndexedDB",       "Session Storage",
    "Network",           "Preferences", "Local State",
};
inline constexpr std::array<std::string_view, 11> kSensitiveWords = {
    "token",  "oauth",      "auth",     "session", "cookie", "key",
    "secret", "credential", "password", "account", "userid",
};
inline constexpr std::array<std::string_view, 6> kLoginKeys = {
    "apiKeyHelper",      "awsAuthRefresh",   "awsCredentialExport",
    "otelHeadersHelper", "forceLoginMethod", "forceLoginOrgUUID",
};
inline constexpr std::array<std::string_view, 16> kClaudeStateKeys = {
    "theme",
    "editorMode",
    "preferredNotifChannel",
    "autoCompactEnabled",
    "verbose",
    "diffTool",
    "autoConnectIde",
    "autoInstallIdeExtension",
    "messageIdleNotifThresholdMs",
    "todoFeatureEnabled",
    "showExpandedTodos",
    "fileCheckpointingEnabled",
    "terminalProgressBarEnabled",
    "respectGitignore",
    "shiftEnterKeyBindingInstalled",
    "optionAsMetaKeyInstalled",
};
inline constexpr std::array<std::string_view, 2> kOnboardingKeys = {"hasCompletedOnboarding",
                                                                    "lastOnboardingVersion"};
inline constexpr std::array<std::string_view, 4> kDesktopPreferenceKeys = {"locale", "userThemeMode",
                                                                           "darkMode", "theme"};

// The app table, by the original app's bundle identifier.
const std::map<std::string, AppProfile, std::less<>>& appProfiles();
const AppProfile* appProfile(std::string_view bundleID);
const std::vector<Rule>& claudeCodeRules();
const std::vector<Rule>& codexRules();
const std::vector<Rule>& githubCLIRules();

// ---- Filters ----

// Whether a key may hold a login or secret: its case-folded form contains one of
// the sensitive words anywhere ("keybindings" too).
bool isSensitive(std::string_view key);

// Claude Code's settings.json: without the login keys, its env without sensitive variables.
JsonValue filterClaudeCodeSettings(const JsonValue& object);
// Claude Code's .claude.json: the display and editor preferences only.
JsonValue filterClaudeState(const JsonValue& object);
// The Claude desktop app's server configuration: without sensitive top-level keys,
// preferences and the servers' environments without sensitive keys.
JsonValue filterDesktopConfig(const JsonValue& object);
// The Claude desktop app's config.json: locale and appearance only.
JsonValue filterDesktopPreferences(const JsonValue& object);

// ---- Profiles and texts ----

// What to carry into this Space, in order: the original app's data folder, then
// Claude Code, Codex and the GitHub CLI when the Space keeps them separate.
std::vector<Profile> profiles(const Space& space, const Origin& origin);

bool canBringOver(const Space& space);
bool canBringOverForApp(std::string_view bundleID, AppEngine engine, bool separateCommandLineTools);
// The app's name when settings come from its data folder, else the command-line tools.
std::string sourceLabel(std::string_view bundleID, AppEngine engine, std::string_view appName);
// One line such as "3 skills, 1 agent, settings and theme"; "nothing" for no kinds.
std::string summary(const std::map<Kind, int>& counts, const std::set<Kind>& kinds);

// ---- The engine ----

// Carries out the profiles in order. Never fails: each failure only drops its own item.
Report apply(const std::vector<Profile>& profiles);

// The steps of a run, each usable alone.

// Copies the entries of `source` missing from `destination`; returns the names of
// those added, in order. At the top level, dot names and names beginning with a
// `skipping` text are left out.
std::vector<std::string> copyFolder(const std::filesystem::path& source,
                                    const std::filesystem::path& destination, bool deep,
                                    const std::set<std::string>& skipping, bool topLevel);
// Copies one item; a symbolic link becomes an absolute link to the same existing
// target, a dangling one is not carried.
bool copyItem(const std::filesystem::path& source, const std::filesystem::path& destination);
// Merges the source file's object into the destination file; returns the added key
// paths, {"all"} after copying a source that is not an object, or nothing.
std::vector<std::string> mergeJSONFile(const std::filesystem::path& source,
                                       const std::filesystem::path& destination, int depth, Rule::Keep keep,
                                       const std::optional<std::pair<std::string, std::string>>& rewrite);

struct MergeResult {
    JsonValue merged;
    std::vector<std::string> added;
};
// Adds the source's keys the destination lacks; with depth 2 or more, also inside
// objects both sides have. Key paths of nested keys read "parent.key".
MergeResult mergeKeys(const JsonValue& source, JsonValue destination, int depth);
// Every text value that is `sourcePath`, or begins with it and "/", made to begin
// with `destinationPath` instead; keys are left alone.
JsonValue rewritePaths(const JsonValue& value, std::string_view sourcePath, std::string_view destinationPath);

// Whether anything is at the path; a final symbolic link is not followed, so a
// dangling link exists.
bool itemExists(const std::filesystem::path& path);
// Whether the item at the path is a folder; a link to a folder is not one.
bool isFolder(const std::filesystem::path& path);

} // namespace SettingsCarryOver
} // namespace ovl
