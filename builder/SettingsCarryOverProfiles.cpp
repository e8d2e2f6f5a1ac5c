// The vocabulary of bringing settings over: the fixed tables of what travels from
// where to where, the filters that keep logins out, the profiles of one Space and
// the texts the views show.

#include "builder/SettingsCarryOver.h"

#include "model/Folders.h"
#include "model/lock/UnicodeText.h"
#include "model/Space.h"
#include "platform/ContainedName.h"
#include "platform/Environment.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace ovl::SettingsCarryOver {
namespace {

// The defaults give a shallow copy that skips no names: a sub-folder the Space already has is then
// left as it is. Passing `deep` also fills in what such a sub-folder lacks.
Rule folderRule(std::string from, std::string to, Kind kind, bool deep = false,
                std::set<std::string> skipping = {})
{
    return Rule{std::move(from), std::move(to), kind, Rule::Folder{deep, std::move(skipping)}};
}

// Depth has no default here, unlike in Rule::Json, so each table row has to state how far its
// merge reaches.
Rule jsonRule(std::string from, std::string to, Kind kind, int depth, Rule::Keep keep = nullptr,
              std::optional<Rule::Rewrite> rewrite = std::nullopt)
{
    return Rule{std::move(from), std::move(to), kind, Rule::Json{depth, keep, std::move(rewrite)}};
}

Rule fileRule(std::string from, std::string to, Kind kind)
{
    return Rule{std::move(from), std::move(to), kind, Rule::File{}};
}

// Depth 2 matters for files that group entries under one key. If the source has mcpServers with a
// and b and the Space has mcpServers with only a, depth 2 adds mcpServers.b; depth 1 would find
// mcpServers present and add nothing.
std::vector<Rule> claudeDesktopRules()
{
    return {
        jsonRule("claude_desktop_config.json", "claude_desktop_config.json", Kind::settings, 2,
                 filterDesktopConfig),
        folderRule("Claude Extensions", "Claude Extensions", Kind::extensions),
        folderRule("Claude Extensions Settings", "Claude Extensions Settings", Kind::settings),
        jsonRule("extensions-installations.json", "extensions-installations.json", Kind::extensions, 2),
        jsonRule("config.json", "config.json", Kind::settings, 1, filterDesktopPreferences),
    };
}

// One list for the editors built on the same code base.
std::vector<Rule> editorRules()
{
    return {
        fileRule("User/settings.json", "User/settings.json", Kind::settings),
        fileRule("User/keybindings.json", "User/keybindings.json", Kind::keybindings),
        folderRule("User/snippets", "User/snippets", Kind::snippets),
    };
}

// Compares whole keys, case included, so "Theme" does not match "theme". Only isSensitive folds
// case and looks inside a key.
template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view key)
{
    return std::find(list.begin(), list.end(), key) != list.end();
}

// A copy of the object without its sensitive keys; other values pass as they are.
JsonValue withoutSensitiveKeys(const JsonValue& object)
{
    // Starting from an explicit object makes the result {} when every key is dropped; a
    // default-constructed value would be null.
    JsonValue out = JsonValue::object();
    for (const auto& [key, value] : object.items())
        if (!isSensitive(key))
            out[key] = value;
    return out;
}

// Replaces `object[key]` by its copy without sensitive keys, when it is an object.
void filterNestedObject(JsonValue& object, const std::string& key)
{
    // Looks the key up with find because operator[] would insert a null entry when it is absent. A
    // missing key, or a value that is not an object, leaves `object` unchanged.
    auto found = object.find(key);
    if (found != object.end() && found->is_object())
        *found = withoutSensitiveKeys(*found);
}

JsonValue withOnlyKeys(const JsonValue& object, auto&& isKept)
{
    JsonValue out = JsonValue::object();
    for (const auto& [key, value] : object.items())
        if (isKept(key))
            out[key] = value;
    return out;
}

const char* const kCommandLineToolsLabel = "Claude Code, Codex and gh";

// Singular and plural word of each counted kind, else the one fixed word.
std::pair<std::string_view, std::string_view> kindWords(Kind kind)
{
    // There is no default case, so compilers that check enum switches can point out a Kind added
    // without words. The return after the switch serves only values outside the enumerators.
    switch (kind) {
    case Kind::skills:
        return {"skill", "skills"};
    case Kind::agents:
        return {"agent", "agents"};
    case Kind::commands:
        return {"command", "commands"};
    case Kind::outputStyles:
        return {"output style", "output styles"};
    case Kind::prompts:
        return {"prompt", "prompts"};
    case Kind::extensions:
        return {"extension", "extensions"};
    case Kind::plugins:
        return {"plugins", "plugins"};
    case Kind::hooks:
        return {"hooks", "hooks"};
    case Kind::snippets:
        return {"snippets", "snippets"};
    case Kind::instructions:
        return {"instructions", "instructions"};
    case Kind::keybindings:
        return {"keybindings", "keybindings"};
    case Kind::settings:
        return {"settings", "settings"};
    case Kind::theme:
        return {"theme", "theme"};
    }
    return {"", ""};
}

std::string phrase(Kind kind, const std::map<Kind, int>& counts)
{
    const auto [singular, plural] = kindWords(kind);
    // Hooks and plugins come from folders too, but they rank after extensions in Kind, so they get
    // their fixed word without a number.
    if (!isCountedKind(kind))
        return std::string(singular);
    auto count = counts.find(kind);
    const int n = count == counts.end() ? 0 : count->second;
    // A counted kind can be reported without a count, because only folder rules count: when just
    // extensions-installations.json gained keys, the phrase is "extensions". With counts of 1 and
    // 3, skills read "1 skill" and "3 skills".
    if (n < 1)
        return std::string(plural);
    return std::to_string(n) + " " + std::string(n == 1 ? singular : plural);
}

} // namespace

std::optional<Kind> kindFromRawValue(int value)
{
    // The range is checked before the cast, since a negative value would turn into a huge index.
    // Indexing works because kAllKinds lists the kinds in enum order: 5 gives extensions, while 13
    // gives nullopt.
    if (value < 0 || value >= static_cast<int>(kAllKinds.size()))
        return std::nullopt;
    return kAllKinds[static_cast<std::size_t>(value)];
}

fs::path Origin::resolvedConfigHome() const
{
    return configHome.empty() ? home / ".config" : configHome;
}

Origin Origin::currentUser()
{
    return Origin{platform::homeFolder(), platform::xdgConfigHome()};
}

const std::map<std::string, AppProfile, std::less<>>& appProfiles()
{
    // Built once, on the first call, and kept until the program ends, which is what lets
    // appProfile hand out pointers into it. The transparent std::less<> allows lookup by
    // string_view without making a string.
    static const std::map<std::string, AppProfile, std::less<>> table = {
        {"com.anthropic.claudefordesktop", {"Claude", claudeDesktopRules()}},
        {"com.microsoft.VSCode", {"Code", editorRules()}},
        {"com.todesktop.230313mzl4w4u92", {"Cursor", editorRules()}},
        {"com.google.antigravity", {"Antigravity", editorRules()}},
    };
    return table;
}

// The identifier must match exactly; an unknown one gives null. The pointer refers to the shared
// table, so callers must not delete it.
const AppProfile* appProfile(std::string_view bundleID)
{
    const auto& table = appProfiles();
    auto row = table.find(bundleID);
    return row == table.end() ? nullptr : &row->second;
}

// Sources are relative to the home folder, not to .claude, because .claude.json lies beside that
// folder. Destinations are relative to the Space's own claude folder, so .claude/skills arrives as
// skills.
const std::vector<Rule>& claudeCodeRules()
{
    // The plugins folder rule skips the two JSON lists so that the later rules can merge them with
    // their paths rewritten: /home/u/.claude/plugins/x becomes the plugins/x below the
    // destination. Copied along with the folder, they would keep pointing into the user's home,
    // and the merges would find their keys already present. Skipped texts are prefixes, so
    // "synced" also leaves out a folder called synced-old.
    static const std::vector<Rule> rules = {
        folderRule(".claude/skills", "skills", Kind::skills, false, {"synced"}),
        folderRule(".claude/agents", "agents", Kind::agents),
        folderRule(".claude/commands", "commands", Kind::commands),
        folderRule(".claude/output-styles", "output-styles", Kind::outputStyles),
        folderRule(".claude/hooks", "hooks", Kind::hooks),
        folderRule(".claude/themes", "themes", Kind::theme),
        fileRule(".claude/CLAUDE.md", "CLAUDE.md", Kind::instructions),
        jsonRule(".claude/settings.json", "settings.json", Kind::settings, 2, filterClaudeCodeSettings),
        fileRule(".claude/keybindings.json", "keybindings.json", Kind::keybindings),
        folderRule(".claude/plugins", "plugins", Kind::plugins, true,
                   {"store", "synced", "installed_plugins.json", "known_marketplaces.json",
                    "plugin-directory-cache"}),
        jsonRule(".claude/plugins/installed_plugins.json", "plugins/installed_plugins.json", Kind::plugins, 2,
                 nullptr, Rule::Rewrite{".claude/plugins", "plugins"}),
        jsonRule(".claude/plugins/known_marketplaces.json", "plugins/known_marketplaces.json", Kind::plugins,
                 1, nullptr, Rule::Rewrite{".claude/plugins", "plugins"}),
        jsonRule(".claude.json", ".claude.json", Kind::settings, 1, filterClaudeState),
    };
    return rules;
}

const std::vector<Rule>& codexRules()
{
    // These paths are relative to .codex. The TOML file is carried whole or not at all: if the
    // Space already has a config.toml, no single setting is merged into it. Entries not listed
    // here, auth.json among them, have no rule and stay behind.
    static const std::vector<Rule> rules = {
        fileRule("config.toml", "config.toml", Kind::settings),
        fileRule("AGENTS.md", "AGENTS.md", Kind::instructions),
        folderRule("prompts", "prompts", Kind::prompts),
        folderRule("skills", "skills", Kind::skills),
    };
    return rules;
}

const std::vector<Rule>& githubCLIRules()
{
    // Only the preferences: the GitHub CLI keeps its logins in hosts.yml.
    static const std::vector<Rule> rules = {fileRule("config.yml", "config.yml", Kind::settings)};
    return rules;
}

bool isSensitive(std::string_view key)
{
    // Case folding rather than lower-casing under the user's locale, where "USERID"
    // would not become "userid".
    const std::string folded = unicode::fold(key, {.caseInsensitive = true, .diacriticInsensitive = false});
    // A match anywhere in the key errs towards leaving things out: "GITHUB_TOKEN" is caught by
    // "token", but "author" is caught by "auth" as well.
    return std::any_of(kSensitiveWords.begin(), kSensitiveWords.end(),
                       [&](std::string_view word) { return folded.find(word) != std::string::npos; });
}

JsonValue filterClaudeCodeSettings(const JsonValue& object)
{
    // At the top level, keys are dropped by exact name; the broader word match applies only inside
    // env. An env with API_KEY and EDITOR keeps just EDITOR.
    JsonValue out = withOnlyKeys(object, [](const std::string& key) { return !contains(kLoginKeys, key); });
    filterNestedObject(out, "env");
    return out;
}

JsonValue filterClaudeState(const JsonValue& object)
{
    // The onboarding keys travel only together with a theme. A source without one yields neither
    // of them, even if it has both; only the presence of the theme key counts, not its value.
    const bool hasTheme = object.contains("theme");
    return withOnlyKeys(object, [&](const std::string& key) {
        return contains(kClaudeStateKeys, key) || (hasTheme && contains(kOnboardingKeys, key));
    });
}

JsonValue filterDesktopConfig(const JsonValue& object)
{
    JsonValue out = withoutSensitiveKeys(object);
    filterNestedObject(out, "preferences");
    // Each server's environment holds the tokens it signs in with; those are logins
    // like any other and stay behind.
    auto servers = out.find("mcpServers");
    // mcpServers itself contains no sensitive word, so it survives the first pass and its servers
    // can be narrowed one by one. The loop must bind by reference, or the filtering would change
    // temporary copies instead of `out`.
    if (servers != out.end() && servers->is_object())
        for (auto& server : *servers)
            if (server.is_object())
                filterNestedObject(server, "env");
    return out;
}

JsonValue filterDesktopPreferences(const JsonValue& object)
{
    // None of the four listed keys contains a sensitive word today; the second test would still
    // hold back one that did if it were added to the list.
    return withOnlyKeys(object, [](const std::string& key) {
        return contains(kDesktopPreferenceKeys, key) && !isSensitive(key);
    });
}

// The result is empty when neither part applies. With the default configuration folder, a VS Code
// Space reads from .config/Code in the home folder and writes to Data inside the Space's folder.
std::vector<Profile> profiles(const Space& space, const Origin& origin)
{
    std::vector<Profile> out;
    // The Space's folder names come from its stored record; one that would lead out
    // of the Spaces folder or the command-line root gets no profile.
    const AppProfile* app = space.engine == AppEngine::Native ? nullptr : appProfile(space.source.bundleID);
    if (app && platform::isContainedFileName(space.folderName))
        out.push_back(Profile{app->folder, origin.resolvedConfigHome() / app->folder,
                              spaceFolderURL(space) / "Data", app->rules});
    // The slug has to pass the check before it is joined to the root below, since all three tool
    // destinations are built from that path.
    if (space.options.separateCommandLineTools && platform::isContainedFileName(space.cliSlug)) {
        const fs::path tools = commandLineRootURL() / space.cliSlug;
        out.push_back(Profile{"Claude Code", origin.home, tools / "claude", claudeCodeRules()});
        out.push_back(Profile{"Codex", origin.home / ".codex", tools / "codex", codexRules()});
        out.push_back(
            Profile{"GitHub CLI", origin.resolvedConfigHome() / "gh", tools / "gh", githubCLIRules()});
    }
    return out;
}

bool canBringOver(const Space& space)
{
    return canBringOverForApp(space.source.bundleID, space.engine, space.options.separateCommandLineTools);
}

// Tests the same engine, app and tools conditions as profiles(), but not the stored folder names,
// which it isn't given. A change to when a profile is made there has to be repeated here.
bool canBringOverForApp(std::string_view bundleID, AppEngine engine, bool separateCommandLineTools)
{
    if (separateCommandLineTools)
        return true;
    return engine != AppEngine::Native && appProfile(bundleID) != nullptr;
}

std::string sourceLabel(std::string_view bundleID, AppEngine engine, std::string_view appName)
{
    // The app's name wins even when the command-line tools are carried too. The tools label is
    // also the answer when nothing can be brought over, so it is no sign that something can.
    if (engine != AppEngine::Native && appProfile(bundleID) != nullptr)
        return std::string(appName);
    return kCommandLineToolsLabel;
}

std::string summary(const std::map<Kind, int>& counts, const std::set<Kind>& kinds)
{
    std::vector<std::string> phrases;
    // `kinds` decides what is named and `counts` only supplies numbers, so a count for a kind
    // missing from `kinds` is ignored.
    for (Kind kind : kAllKinds)
        if (kinds.contains(kind))
            phrases.push_back(phrase(kind, counts));
    if (phrases.empty())
        return "nothing";
    std::string text = phrases.front();
    // Only the last phrase is joined with " and ". For "3 skills", "hooks" and "theme", i = 1 adds
    // a comma and i = 2 adds the "and", giving "3 skills, hooks and theme"; a single phrase skips
    // the loop.
    for (std::size_t i = 1; i < phrases.size(); ++i)
        text += (i + 1 == phrases.size() ? " and " : ", ") + phrases[i];
    return text;
}

} // namespace ovl::SettingsCarryOver
