/*
 * Pins down what a Space can bring over from the user's existing settings, and in what form. The
 * first tests build a Space and check which profiles it gets, in which order, and from which
 * source to which destination. The others feed literal values to the labels, the JSON filters and
 * the merge and path rewriting steps, and compare whole results, so a key that is wrongly kept or
 * dropped shows up. Profile tests run in an isolated environment because the paths depend on the
 * home folder and XDG_CONFIG_HOME.
 */
#include "GTestSupport.h"

#include "builder/SettingsCarryOver.h"
#include "model/Folders.h"
#include "model/Space.h"

namespace fs = std::filesystem;
using namespace ovl;
using namespace ovl::SettingsCarryOver;

namespace {

const std::string kClaudeDesktop = "com.anthropic.claudefordesktop";

// The folder name and slug are fixed because destinations are built from them:
// Support/Spaces/App-Work/Data for app data and ombrix/work for the command line tools.
Space makeSpace(std::string bundleID, AppEngine engine, bool separateTools)
{
    Space space;
    space.id = Uuid::random();
    space.name = "Work";
    space.source.bundleID = std::move(bundleID);
    space.source.name = "App";
    space.engine = engine;
    space.options.separateCommandLineTools = separateTools;
    space.folderName = "App-Work";
    space.cliSlug = "work";
    return space;
}

std::vector<std::string> names(const std::vector<Profile>& list)
{
    std::vector<std::string> out;
    for (const Profile& profile : list)
        out.push_back(profile.name);
    return out;
}

class CarryOverProfilesTest : public test::IsolatedTest {};

TEST_F(CarryOverProfilesTest, ProfilesFollowEngineAppTableAndCommandLineChoice)
{
    struct Case {
        std::string bundleID;
        AppEngine engine;
        bool separateTools;
        std::vector<std::string> expected;
        bool canBringOver;
    };
    // Two choices combine here. The app's own data folder is carried if the app has one and the
    // engine is not Native, and it comes first; the three tools are added only when separateTools
    // is set. So Claude gives four profiles on Chromium with tools, three on Native with tools and
    // none on Native without. In each row canBringOver is true exactly when the list has an entry.
    const std::vector<Case> cases = {
        {"com.tinyspeck.slackmacgap", AppEngine::Chromium, false, {}, false},
        {"com.tinyspeck.slackmacgap",
         AppEngine::Electron,
         true,
         {"Claude Code", "Codex", "GitHub CLI"},
         true},
        {kClaudeDesktop, AppEngine::Native, true, {"Claude Code", "Codex", "GitHub CLI"}, true},
        {kClaudeDesktop, AppEngine::Native, false, {}, false},
        {kClaudeDesktop, AppEngine::Chromium, true, {"Claude", "Claude Code", "Codex", "GitHub CLI"}, true},
        {"com.microsoft.VSCode", AppEngine::Electron, false, {"Code"}, true},
        {"com.todesktop.230313mzl4w4u92", AppEngine::Electron, false, {"Cursor"}, true},
        {"com.google.antigravity", AppEngine::Electron, false, {"Antigravity"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bundleID + " " + std::string(rawValue(c.engine)));
        const Space space = makeSpace(c.bundleID, c.engine, c.separateTools);
        EXPECT_EQ(names(profiles(space, Origin::currentUser())), c.expected);
        EXPECT_EQ(canBringOver(space), c.canBringOver);
        // The variant that needs no Space must give the same answer as the one above.
        EXPECT_EQ(canBringOverForApp(c.bundleID, c.engine, c.separateTools), c.canBringOver);
    }
}

TEST_F(CarryOverProfilesTest, SourcesAreWhereLinuxKeepsThemAndDestinationsInsideTheSpace)
{
    const Space space = makeSpace(kClaudeDesktop, AppEngine::Electron, true);
    const auto list = profiles(space, Origin::currentUser());
    // An assertion that stops the test, since the entries are indexed below. The rule counts there
    // have to change along with the rules.
    ASSERT_EQ(list.size(), 4u);
    const fs::path home = m_env.home();
    const fs::path tools = m_env.ovlRoot() / "ombrix/work";

    EXPECT_EQ(list[0].source, m_env.configHome() / "Claude");
    EXPECT_EQ(list[0].destination, m_env.ovlRoot() / "Support/Spaces/App-Work/Data");
    EXPECT_EQ(list[0].rules.size(), 5u);
    EXPECT_EQ(list[1].source, home);
    EXPECT_EQ(list[1].destination, tools / "claude");
    EXPECT_EQ(list[1].rules.size(), 13u);
    EXPECT_EQ(list[2].source, home / ".codex");
    EXPECT_EQ(list[2].destination, tools / "codex");
    EXPECT_EQ(list[2].rules.size(), 4u);
    EXPECT_EQ(list[3].source, m_env.configHome() / "gh");
    EXPECT_EQ(list[3].destination, tools / "gh");
    EXPECT_EQ(list[3].rules.size(), 1u);

    // Without XDG_CONFIG_HOME the desktop data folders sit in ~/.config.
    m_env.setVariable("XDG_CONFIG_HOME", std::nullopt);
    // The origin is asked for again after the variable was removed, so its old value must not be
    // remembered. The next line passes an Origin with an empty second member and expects the same
    // ~/.config fallback.
    EXPECT_EQ(profiles(space, Origin::currentUser())[0].source, home / ".config/Claude");
    EXPECT_EQ(profiles(space, Origin{home, {}})[3].source, home / ".config/gh");
}

TEST_F(CarryOverProfilesTest, StoredFolderNamesThatLeadElsewhereGetNoProfile)
{
    Space space = makeSpace("com.microsoft.VSCode", AppEngine::Electron, true);
    // The app data destination would climb out of the Spaces folder, so that profile is dropped.
    // An empty slug would make ombrix itself the tools folder, and ".." would lead to its parent,
    // so the tool profiles are dropped too.
    space.folderName = "../../elsewhere";
    space.cliSlug = "";
    EXPECT_TRUE(profiles(space, Origin::currentUser()).empty());
    space.cliSlug = "..";
    EXPECT_TRUE(profiles(space, Origin::currentUser()).empty());
}

TEST(CarryOverLabels, SourceLabelNamesTheAppOnlyWhenItsDataFolderIsCarried)
{
    EXPECT_EQ(sourceLabel("com.microsoft.VSCode", AppEngine::Electron, "Visual Studio Code"),
              "Visual Studio Code");
    // A Native Claude and an Electron Slack both carry no app data folder, so the given app name
    // goes unused and the tools are named instead.
    EXPECT_EQ(sourceLabel(kClaudeDesktop, AppEngine::Native, "Claude"), "Claude Code, Codex and gh");
    EXPECT_EQ(sourceLabel("com.tinyspeck.slackmacgap", AppEngine::Electron, "Slack"),
              "Claude Code, Codex and gh");
}

TEST(CarryOverLabels, SummaryCountsAndJoinsInKindOrder)
{
    struct Case {
        std::map<Kind, int> counts;
        std::set<Kind> kinds;
        std::string expected;
    };
    // The set of kinds decides what is listed, and the counts only add numbers: a missing or zero
    // count leaves the bare name, as in "extensions" and "prompts", and a count without its kind
    // gives "nothing". The order follows Kind, not the order written here.
    const std::vector<Case> cases = {
        {{{Kind::skills, 1}}, {Kind::settings, Kind::skills}, "1 skill and settings"},
        {{}, {Kind::extensions}, "extensions"},
        {{{Kind::skills, 3}, {Kind::agents, 1}},
         {Kind::theme, Kind::agents, Kind::skills},
         "3 skills, 1 agent and theme"},
        {{{Kind::skills, 3}, {Kind::agents, 1}},
         {Kind::skills, Kind::agents, Kind::settings, Kind::theme},
         "3 skills, 1 agent, settings and theme"},
        {{{Kind::outputStyles, 2}, {Kind::prompts, 0}},
         {Kind::outputStyles, Kind::prompts},
         "2 output styles and prompts"},
        {{{Kind::commands, 12}},
         {Kind::keybindings, Kind::commands, Kind::snippets},
         "12 commands, snippets and keybindings"},
        {{{Kind::skills, 4}}, {}, "nothing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(summary(c.counts, c.kinds), c.expected);
}

TEST(CarryOverLabels, KindsHaveTheirRawValuesAndOnlyTheFirstSixAreCounted)
{
    EXPECT_EQ(kindFromRawValue(0), Kind::skills);
    EXPECT_EQ(kindFromRawValue(12), Kind::theme);
    EXPECT_EQ(kindFromRawValue(13), std::nullopt);
    EXPECT_EQ(kindFromRawValue(-1), std::nullopt);
    EXPECT_TRUE(isCountedKind(Kind::extensions));
    EXPECT_FALSE(isCountedKind(Kind::plugins));
}

TEST(CarryOverFilters, SensitiveKeysContainAWordInAnyCase)
{
    // Words match anywhere inside a key, so "keybindings" counts as sensitive as well.
    for (const char* key :
         {"keybindings", "ANTHROPIC_API_KEY", "oauthAccount", "userID", "USERID", "sessionToken", "Cookie",
          "dbPassword", "primaryAccount", "secretStore", "awsCredentials", "authHeader"})
        EXPECT_TRUE(isSensitive(key)) << key;
    for (const char* key : {"theme", "locale", "darkMode", "verbose", "EDITOR"})
        EXPECT_FALSE(isSensitive(key)) << key;
}

TEST(CarryOverFilters, ClaudeStateKeepsPreferencesAndOnboardingOnlyWithATheme)
{
    const JsonValue withTheme = {
        {"theme", "dark"},   {"hasCompletedOnboarding", true}, {"oauthAccount", {{"email", "a@b.c"}}},
        {"userID", "abc"},   {"projects", {{"/x", 1}}},        {"verbose", false},
        {"numStartups", 42},
    };
    // Only known preferences pass: numStartups is dropped although it is harmless, and verbose
    // stays although its value is false.
    EXPECT_EQ(filterClaudeState(withTheme),
              (JsonValue{{"theme", "dark"}, {"hasCompletedOnboarding", true}, {"verbose", false}}));
    JsonValue withoutTheme = withTheme;
    withoutTheme.erase("theme");
    withoutTheme.erase("verbose");
    // Without a theme the onboarding flag goes too, and the result is an empty object, not null.
    EXPECT_EQ(filterClaudeState(withoutTheme), JsonValue::object());
}

TEST(CarryOverFilters, ClaudeCodeSettingsLoseLoginKeysAndSensitiveEnvironment)
{
    JsonValue settings = {{"env", {{"ANTHROPIC_API_KEY", "sk-1"}, {"EDITOR", "vim"}}},
                          {"permissions", {{"allow", {"Bash"}}}},
                          {"tokenBudget", 5}};
    for (std::string_view key : kLoginKeys)
        settings[std::string(key)] = "x";
    // At the top level only the login keys are removed, so tokenBudget stays despite the word in
    // its name; inside env the sensitive words decide.
    EXPECT_EQ(filterClaudeCodeSettings(settings),
              (JsonValue{
                  {"env", {{"EDITOR", "vim"}}}, {"permissions", {{"allow", {"Bash"}}}}, {"tokenBudget", 5}}));
    // An env that is not an object passes unchanged.
    EXPECT_EQ(filterClaudeCodeSettings(JsonValue{{"env", "API_KEY=1"}}), (JsonValue{{"env", "API_KEY=1"}}));
}

TEST(CarryOverFilters, DesktopConfigKeepsNoTokenAtTopInPreferencesOrInServerEnvironments)
{
    const JsonValue config = {
        {"accessToken", "t"},
        {"preferences", {{"sessionMode", "x"}, {"menuBarEnabled", true}}},
        {"mcpServers",
         {{"github",
           {{"command", "npx"},
            {"args", {"server-github"}},
            {"env", {{"GITHUB_PERSONAL_ACCESS_TOKEN", "ghp_1"}, {"LOG_LEVEL", "debug"}}}}},
          {"files", {{"command", "npx"}, {"env", "not an object"}}}}},
        {"globalShortcut",
         {{"secretShortcut", "kept: only server environments and preferences are looked into"}}},
    };
    const JsonValue expected = {
        {"preferences", {{"menuBarEnabled", true}}},
        {"mcpServers",
         {{"github", {{"command", "npx"}, {"args", {"server-github"}}, {"env", {{"LOG_LEVEL", "debug"}}}}},
          {"files", {{"command", "npx"}, {"env", "not an object"}}}}},
        {"globalShortcut",
         {{"secretShortcut", "kept: only server environments and preferences are looked into"}}},
    };
    EXPECT_EQ(filterDesktopConfig(config), expected);
}

TEST(CarryOverFilters, DesktopPreferencesKeepLocaleAndAppearanceOnly)
{
    const JsonValue config = {
        {"locale", "de-DE"}, {"darkMode", "dark"}, {"oauth:tokenCache", "x"}, {"scale", 1}};
    // This filter keeps a fixed list of keys, so even the harmless scale is dropped.
    EXPECT_EQ(filterDesktopPreferences(config), (JsonValue{{"locale", "de-DE"}, {"darkMode", "dark"}}));
}

TEST(CarryOverMerge, MergeAddsOnlyMissingKeysToTheGivenDepth)
{
    const JsonValue source = {{"A", {{"X", 1}, {"Y", 2}}}, {"b", true}, {"theme", "light"}};
    const JsonValue destination = {{"A", {{"X", 9}}}, {"theme", "dark"}};

    // At depth 2 the merge looks inside A: X exists and stays 9, Y is missing and is added,
    // reported as "A.Y". Existing values win, so theme stays dark.
    const MergeResult deep = mergeKeys(source, destination, 2);
    EXPECT_EQ(deep.merged, (JsonValue{{"A", {{"X", 9}, {"Y", 2}}}, {"b", true}, {"theme", "dark"}}));
    EXPECT_EQ(deep.added, (std::vector<std::string>{"A.Y", "b"}));

    // At depth 1 A counts as present as a whole, so its missing Y is neither added nor reported.
    const MergeResult shallow = mergeKeys(source, destination, 1);
    EXPECT_EQ(shallow.merged, (JsonValue{{"A", {{"X", 9}}}, {"b", true}, {"theme", "dark"}}));
    EXPECT_EQ(shallow.added, (std::vector<std::string>{"b"}));

    // Depth 2 goes one level down and no further; keys come in code-point order.
    const MergeResult twoLevels = mergeKeys(JsonValue{{"a", {{"b", {{"c", 1}, {"d", 2}}}}}, {"Z", 0}},
                                            JsonValue{{"a", {{"b", {{"c", 1}}}}}}, 2);
    // a.b already exists at the second level, so the missing d beneath it is left out.
    EXPECT_EQ(twoLevels.added, (std::vector<std::string>{"Z"}));
}

TEST(CarryOverMerge, RewriteReplacesWholePathPrefixesInTextValuesOnly)
{
    const std::string from = "/home/u/.claude/plugins";
    const std::string to = "/space/claude/plugins";
    const JsonValue value = {
        {"exact", from},
        {"inside", from + "/cache/p/1.0"},
        {"longer", from + "-old/x"},
        {"elsewhere", "/opt" + from},
        {"list", {from + "/a", 3, nullptr, {{"deep", from + "/b"}}}},
        {from + "/key", "unchanged"},
    };
    // A match must start the text and end at a slash or at the end of the text. That is why
    // "-old/x" and the path under /opt stay as they are. Lists and nested objects are searched,
    // while numbers, null and keys pass unchanged.
    const JsonValue expected = {
        {"exact", to},
        {"inside", to + "/cache/p/1.0"},
        {"longer", from + "-old/x"},
        {"elsewhere", "/opt" + from},
        {"list", {to + "/a", 3, nullptr, {{"deep", to + "/b"}}}},
        {from + "/key", "unchanged"},
    };
    EXPECT_EQ(rewritePaths(value, from, to), expected);
}

} // namespace
