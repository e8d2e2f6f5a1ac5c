/*
 * Checks how a user's own tool and app settings are carried into a Space, using a throwaway home
 * folder. Each test lays out source files, calls run(), which builds the profiles for m_space and
 * applies them, and then compares the returned report with the files found on disk. A Space starts
 * out with separate command line tools, whose files land below tools(); the desktop tests turn
 * that option off, switch the bundle ID and engine, and look below data() instead. Files the Space
 * already has must be in place before run(), since the tests rely on existing content winning over
 * the user's.
 */
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "builder/SettingsCarryOver.h"
#include "model/Space.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;
using namespace ovl::SettingsCarryOver;

namespace {

using Strings = std::vector<std::string>;

// Uses lstat, so a link reports its own bits and not those of its target. A path that can't be
// examined gives 0, which matches none of the modes expected in these tests.
mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return 0;
    // The mask keeps the setuid, setgid and sticky bits along with the nine permission bits, so a
    // source mode such as 04755 that leaked into a copy would show up.
    return info.st_mode & 07777;
}

// Everything below a folder: each item's kind, permissions and contents or link
// target, to show that a run left the user's folders exactly as they were.
std::map<std::string, std::string> snapshot(const fs::path& root)
{
    // Keyed by relative path in a sorted map, so two snapshots compare equal whatever order the
    // file system lists its entries in.
    std::map<std::string, std::string> out;
    // The iterator doesn't descend through links to folders by default, so a linked folder is
    // recorded as one link entry.
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path& path = it->path();
        std::string state = std::to_string(modeOf(path)) + " ";
        // The link check has to come first: is_directory() follows links and would record a link
        // to a folder as a plain folder, hiding a changed target.
        if (it->is_symlink())
            state += "link " + fs::read_symlink(path).string();
        else if (it->is_directory())
            state += "folder";
        else
            state += test::readFile(path);
        out[fs::relative(path, root).string()] = state;
    }
    return out;
}

// Comparing parsed values keeps the tests independent of how the carried file is spaced or
// indented.
JsonValue readJson(const fs::path& file)
{
    return JsonValue::parse(test::readFile(file));
}

// Fixture with a Space for the Terminal app and helpers that turn short relative paths into the
// places the carry-over reads from and writes to.
class CarryOverTest : public test::IsolatedTest {
protected:
    CarryOverTest()
    {
        // These values decide which profiles apply. With separate command line tools on, the tests
        // see Claude Code, Codex and GitHub CLI items; tests for a desktop app change the bundle
        // ID and engine and turn the option off before calling run().
        m_space.id = Uuid::random();
        m_space.name = "Work";
        m_space.source = {"com.example.none", "Terminal", "/Applications/Terminal.app", "1.0"};
        m_space.engine = AppEngine::Native;
        m_space.options.separateCommandLineTools = true;
        // The folder name and the slug are repeated literally in the paths built by data() and
        // tools(), so a change here needs the same change there.
        m_space.folderName = "Terminal-Work";
        m_space.cliSlug = "work";
    }

    // A file below the home folder with the given permissions.
    fs::path write(const std::string& relative, std::string_view contents, mode_t mode = 0644) const
    {
        // writeFile() is given a path relative to the environment's root, hence the "home" prefix.
        const fs::path file = m_env.writeFile(fs::path("home") / relative, contents);
        // Set explicitly after writing, so the process's umask has no influence on the mode a test
        // asks for.
        fs::permissions(file, fs::perms(mode));
        return file;
    }
    fs::path home(const std::string& relative) const { return m_env.home() / relative; }
    // Where the command line tools of this Space keep their settings; "work" is the Space's slug.
    fs::path tools(const std::string& relative) const { return m_env.ovlRoot() / "ombrix/work" / relative; }
    fs::path data(const std::string& relative) const
    {
        return m_env.ovlRoot() / "Support/Spaces/Terminal-Work/Data" / relative;
    }

    // Profiles are built anew on each call, so changes a test makes to m_space beforehand take
    // effect.
    Report run() const { return apply(profiles(m_space, Origin::currentUser())); }

    Space m_space;
};

// The broad case: one home folder with settings, logins and session history for three tools,
// carried over twice.
TEST_F(CarryOverTest, CommandLineToolsBringEverythingButLoginsAndASecondRunAddsNothing)
{
    write(".claude/skills/alpha/SKILL.md", "alpha");
    write(".claude/skills/beta/SKILL.md", "beta");
    // A skill folder named "synced" and the .DS_Store file sit beside real skills and must be
    // passed over, so only alpha and beta are counted.
    write(".claude/skills/synced/SKILL.md", "synced elsewhere");
    write(".claude/skills/.DS_Store", "x");
    write(".claude/agents/reviewer.md", "agent");
    write(".claude/output-styles/terse.md", "terse");
    write(".claude/CLAUDE.md", "# rules");
    write(".claude/.credentials.json", R"({"claudeAiOauth":{"accessToken":"sk-ant"}})", 0600);
    write(".claude/history.jsonl", "{}\n");
    write(".claude/projects/p/session.jsonl", "{}\n");
    // Logins are dropped key by key, also inside nested objects: apiKeyHelper goes entirely, while
    // env loses ANTHROPIC_API_KEY but keeps EDITOR.
    write(
        ".claude/settings.json",
        R"({"apiKeyHelper":"pass show claude","env":{"ANTHROPIC_API_KEY":"sk-1","EDITOR":"vim"},"model":"opus"})");
    // Only the three preference keys may come across; the account, the user ID and the project
    // list stay behind.
    write(
        ".claude.json",
        R"({"theme":"dark","verbose":true,"hasCompletedOnboarding":true,"oauthAccount":{"emailAddress":"a@b.c"},"userID":"u1","projects":{}})",
        0600);
    write(".codex/config.toml", "model = \"o3\"\n");
    write(".codex/auth.json", R"({"OPENAI_API_KEY":"sk-2"})", 0600);
    write(".codex/prompts/fix.md", "fix it");
    write(".codex/sessions/2025/rollout.jsonl", "{}\n");
    write(".config/gh/config.yml", "editor: vim\n");
    write(".config/gh/hosts.yml", "github.com:\n  oauth_token: gho_1\n", 0600);
    // Taken before the first run and compared after the second, so a write to the home folder by
    // either run would be noticed.
    const auto before = snapshot(m_env.home());

    const Report first = run();
    // The order is part of the expectation: skills come before agents although that isn't
    // alphabetical, whereas the key names in brackets are sorted. Folder contents are listed item
    // by item, and merged JSON files name the keys that were added.
    EXPECT_EQ(first.added, (Strings{
                               "Claude Code: skills/alpha",
                               "Claude Code: skills/beta",
                               "Claude Code: agents/reviewer.md",
                               "Claude Code: output-styles/terse.md",
                               "Claude Code: CLAUDE.md",
                               "Claude Code: settings.json (env, model)",
                               "Claude Code: .claude.json (hasCompletedOnboarding, theme, verbose)",
                               "Codex: config.toml",
                               "Codex: prompts/fix.md",
                               "GitHub CLI: config.yml",
                           }));
    // Holds the kinds that are counted by item; instructions, settings and theme appear only in
    // the set of kinds.
    EXPECT_EQ(first.counts,
              (std::map<Kind, int>{
                  {Kind::skills, 2}, {Kind::agents, 1}, {Kind::outputStyles, 1}, {Kind::prompts, 1}}));
    EXPECT_EQ(first.kinds, (std::set<Kind>{Kind::skills, Kind::agents, Kind::outputStyles, Kind::prompts,
                                           Kind::instructions, Kind::settings, Kind::theme}));
    // Counts the sources that exist, not the items added: three folders and three files for Claude
    // Code, a file and a folder for Codex, and one file for GitHub CLI make 9. The two skills
    // share one source, which is why there are 10 added lines.
    EXPECT_EQ(first.found, 9);
    // Counted kinds come first, with singular or plural wording, followed by the uncounted ones.
    EXPECT_EQ(summary(first.counts, first.kinds),
              "2 skills, 1 agent, 1 output style, 1 prompt, instructions, "
              "settings and theme");

    EXPECT_EQ(test::readFile(tools("claude/skills/alpha/SKILL.md")), "alpha");
    EXPECT_EQ(test::readFile(tools("codex/config.toml")), "model = \"o3\"\n");
    EXPECT_EQ(readJson(tools("claude/settings.json")),
              (JsonValue{{"env", {{"EDITOR", "vim"}}}, {"model", "opus"}}));
    EXPECT_EQ(readJson(tools("claude/.claude.json")),
              (JsonValue{{"hasCompletedOnboarding", true}, {"theme", "dark"}, {"verbose", true}}));
    // Covers files, folders and entries within a carried folder; itemExists() would also notice a
    // link left behind without a target.
    for (const char* login :
         {"claude/.credentials.json", "claude/history.jsonl", "claude/projects", "claude/skills/synced",
          "claude/skills/.DS_Store", "codex/auth.json", "codex/sessions", "gh/hosts.yml"})
        EXPECT_FALSE(itemExists(tools(login))) << login;

    const Report second = run();
    // The sources are still there, so found stays at 9 even though nothing is new. The counted
    // kinds keep their entries at 0 rather than vanishing from the map.
    EXPECT_EQ(second.found, first.found);
    EXPECT_TRUE(second.added.empty());
    EXPECT_TRUE(second.kinds.empty());
    EXPECT_EQ(second.counts,
              (std::map<Kind, int>{
                  {Kind::skills, 0}, {Kind::agents, 0}, {Kind::outputStyles, 0}, {Kind::prompts, 0}}));
    EXPECT_EQ(summary(second.counts, second.kinds), "nothing");

    EXPECT_EQ(snapshot(m_env.home()), before);
}

TEST_F(CarryOverTest, WhatTheSpaceHoldsIsNeverReplaced)
{
    // Skill, instructions and JSON file each exist on both sides with different contents, so an
    // overwrite of any of them would be visible.
    write(".claude/skills/alpha/SKILL.md", "the user's newer alpha");
    write(".claude/CLAUDE.md", "user rules");
    write(".claude.json", R"({"theme":"light","verbose":true,"editorMode":"vim"})");
    // tools() gives a full path, while writeFile() is given one below the root, so the root is
    // taken off again.
    m_env.writeFile(tools("claude/skills/alpha/SKILL.md").lexically_relative(m_env.root()), "space alpha");
    m_env.writeFile(tools("claude/CLAUDE.md").lexically_relative(m_env.root()), "space rules");
    m_env.writeFile(tools("claude/.claude.json").lexically_relative(m_env.root()),
                    R"({"theme":"dark","editorMode":"normal"})");

    const Report report = run();
    // JSON files are merged by key: theme and editorMode are already set in the Space and keep
    // their values, so verbose is the only key added.
    EXPECT_EQ(report.added, (Strings{"Claude Code: .claude.json (verbose)"}));
    // No theme here, although the user's file has that key: kinds reflect what was added, not what
    // was present in the source.
    EXPECT_EQ(report.kinds, (std::set<Kind>{Kind::settings}));
    // The skills folder was found but gave nothing new, which leaves an entry of 0.
    EXPECT_EQ(report.counts, (std::map<Kind, int>{{Kind::skills, 0}}));
    EXPECT_EQ(test::readFile(tools("claude/skills/alpha/SKILL.md")), "space alpha");
    EXPECT_EQ(test::readFile(tools("claude/CLAUDE.md")), "space rules");
    EXPECT_EQ(readJson(tools("claude/.claude.json")),
              (JsonValue{{"editorMode", "normal"}, {"theme", "dark"}, {"verbose", true}}));
}

TEST_F(CarryOverTest, PluginsMergeIntoSharedFoldersAndPointAtTheSpacesOwnCopies)
{
    const std::string userPlugins = home(".claude/plugins").string();
    // The Space already has plugin.json in this marketplace but not new-plugin, so the folder has
    // to be merged file by file instead of being skipped as already present.
    write(".claude/plugins/marketplaces/official/plugin.json", "user version");
    write(".claude/plugins/marketplaces/official/new-plugin/README.md", "new");
    write(".claude/plugins/cache/p/1.0/README.md", "cached plugin");
    write(".claude/plugins/store.db", "skipped by prefix");
    write(".claude/plugins/store-index/x", "skipped by prefix");
    write(".claude/plugins/plugin-directory-cache/x", "skipped");
    // Holds three look-alikes of the user's plugin path. The installPath value lies below that
    // folder and must be rewritten; the note continues the folder's name with an X, so it is a
    // different path; and the last one is an object key, which is left as it is.
    write(".claude/plugins/installed_plugins.json",
          JsonValue{{"version", 2},
                    {"plugins",
                     {{"p@official",
                       {{{"installPath", userPlugins + "/cache/p/1.0"}, {"note", userPlugins + "X"}}}}}},
                    {userPlugins + "/key", "keys stay"}}
              .dump());
    write(".claude/plugins/known_marketplaces.json",
          JsonValue{{"official", {{"installLocation", userPlugins + "/marketplaces/official"}}}}.dump());
    m_env.writeFile(
        tools("claude/plugins/marketplaces/official/plugin.json").lexically_relative(m_env.root()),
        "space version");

    const Report report = run();
    // A shared folder is reported as one line, even when only part of it was new, as with
    // marketplaces here.
    EXPECT_EQ(report.added,
              (Strings{
                  "Claude Code: plugins/cache",
                  "Claude Code: plugins/marketplaces",
                  "Claude Code: plugins/installed_plugins.json (" + userPlugins + "/key, plugins, version)",
                  "Claude Code: plugins/known_marketplaces.json (official)",
              }));
    EXPECT_EQ(report.kinds, (std::set<Kind>{Kind::plugins}));
    EXPECT_TRUE(report.counts.empty()); // plugins are not a counted kind

    EXPECT_EQ(test::readFile(tools("claude/plugins/marketplaces/official/plugin.json")), "space version");
    EXPECT_EQ(test::readFile(tools("claude/plugins/marketplaces/official/new-plugin/README.md")), "new");
    for (const char* skipped : {"store.db", "store-index", "plugin-directory-cache"})
        EXPECT_FALSE(itemExists(tools("claude/plugins") / skipped)) << skipped;

    const std::string spacePlugins = tools("claude/plugins").string();
    const JsonValue installed = readJson(tools("claude/plugins/installed_plugins.json"));
    // Rewriting reaches values nested in objects and arrays, so the Space loads its own copy of
    // the plugin instead of the user's.
    EXPECT_EQ(installed["plugins"]["p@official"][0]["installPath"], spacePlugins + "/cache/p/1.0");
    // Guards against a plain prefix replacement, which would have turned this into the Space's
    // path followed by X.
    EXPECT_EQ(installed["plugins"]["p@official"][0]["note"], userPlugins + "X");
    EXPECT_EQ(installed[userPlugins + "/key"], "keys stay");
    EXPECT_EQ(readJson(tools("claude/plugins/known_marketplaces.json"))["official"]["installLocation"],
              spacePlugins + "/marketplaces/official");
}

TEST_F(CarryOverTest, LinksBecomeAbsoluteLinksAndDanglingOnesStayBehind)
{
    write("shared/skills/linked/SKILL.md", "linked skill");
    m_env.makeFolder("home/.claude/skills");
    // The relative target resolves from .claude/skills up to the home folder. Copied unchanged
    // into the Space it would point somewhere else, so the carried link has to be absolute.
    fs::create_symlink("../../shared/skills/linked", home(".claude/skills/linked"));
    fs::create_symlink("../../shared/skills/missing", home(".claude/skills/dangling"));
    // A settings file kept elsewhere and linked in: its link's own bits (0777) must
    // not become the permissions of the Space's copy.
    write("dotfiles/settings.json", R"({"model":"opus"})", 0644);
    // Group write and execute bits on the target let the mode check below tell a filtered mode
    // from a plain copy.
    write("dotfiles/CLAUDE.md", "rules", 0775);
    fs::create_symlink("../dotfiles/settings.json", home(".claude/settings.json"));
    fs::create_symlink("../dotfiles/CLAUDE.md", home(".claude/CLAUDE.md"));
    // A whole tool folder kept elsewhere.
    write("dotfiles/codex/prompts/fix.md", "fix it");
    // Here the link is the tool's top folder, so sources below it are reached only if links on the
    // way are followed.
    fs::create_symlink("dotfiles/codex", home(".codex"));

    const Report report = run();
    EXPECT_EQ(report.added, (Strings{"Claude Code: skills/linked", "Claude Code: CLAUDE.md",
                                     "Claude Code: settings.json (model)", "Codex: prompts/fix.md"}));
    // Compares the stored target, not the file it leads to, to show that the link was made
    // absolute.
    EXPECT_EQ(fs::read_symlink(tools("claude/skills/linked")), home("shared/skills/linked"));
    // itemExists() doesn't follow the last link, so this also rules out a dangling link having
    // been copied.
    EXPECT_FALSE(itemExists(tools("claude/skills/dangling")));

    // A linked single file becomes a regular file in the Space, unlike a linked skill, so edits
    // made there don't reach the user's dotfiles.
    EXPECT_FALSE(fs::is_symlink(tools("claude/CLAUDE.md")));
    EXPECT_EQ(test::readFile(tools("claude/CLAUDE.md")), "rules");
    EXPECT_EQ(modeOf(tools("claude/CLAUDE.md")), 0644u);
    EXPECT_EQ(modeOf(tools("claude/settings.json")), 0644u);
    EXPECT_EQ(test::readFile(tools("codex/prompts/fix.md")), "fix it");
}

TEST_F(CarryOverTest, NewFilesTakeTheSourcesModeWithoutWriteForOthersOrExecute)
{
    struct Case {
        mode_t source;
        mode_t carried;
    };
    // Each expected value is the source mode masked with 0644. For example, 0755 loses its execute
    // bits and becomes 0644, 0666 loses write for group and others, and 0400 gains nothing.
    const std::vector<Case> cases = {{0600, 0600}, {0640, 0640}, {0644, 0644},  {0666, 0644},
                                     {0755, 0644}, {0777, 0644}, {04755, 0644}, {0400, 0400}};
    for (const Case& c : cases) {
        // The trace prints the mode in decimal, so a failure for 0644 is labelled 420.
        SCOPED_TRACE(std::to_string(c.source));
        // Without this the Space's files from the previous round would remain, and existing files
        // keep their mode and contents.
        fs::remove_all(tools(""));
        // One file that is copied whole and one that is merged as JSON, so both ways of creating a
        // file are held to the same modes.
        write(".codex/config.toml", "model = 1\n", c.source);
        write(".claude/settings.json", R"({"model":"opus"})", c.source);
        run();
        EXPECT_EQ(modeOf(tools("codex/config.toml")), c.carried);
        EXPECT_EQ(modeOf(tools("claude/settings.json")), c.carried);
    }

    // A file the Space already has keeps its own permissions when keys are added.
    fs::permissions(tools("claude/settings.json"), fs::perms(0640));
    // The source's 0644 differs from the Space's 0640, so the final check can tell which of the
    // two was kept.
    write(".claude/settings.json", R"({"model":"opus","verbose":true})", 0644);
    EXPECT_EQ(run().added, (Strings{"Claude Code: settings.json (verbose)"}));
    EXPECT_EQ(modeOf(tools("claude/settings.json")), 0640u);
}

TEST_F(CarryOverTest, DesktopDataFolderCarriesPreferencesButNoServerTokens)
{
    // Selects the desktop app's own profile; with the command line option off, the report contains
    // lines for the app alone.
    m_space.source.bundleID = "com.anthropic.claudefordesktop";
    m_space.engine = AppEngine::Electron;
    m_space.options.separateCommandLineTools = false;
    // Secrets sit at three depths: a token in a server's env, a session key among the preferences
    // and a token at the top. Each is removed on its own, so the server entry keeps its command
    // and GH_HOST.
    write(".config/Claude/claude_desktop_config.json",
          R"({"mcpServers":{"github":{"command":"npx","env":{"GITHUB_TOKEN":"ghp_1","GH_HOST":"github.com"}}},
              "preferences":{"sessionKey":"s","quickEntryShortcut":"off"},"oauthToken":"t"})");
    // The scale key is no login but isn't carried either, so for this file only chosen keys come
    // across.
    write(".config/Claude/config.json",
          R"({"locale":"fr-FR","userThemeMode":"dark","oauth:tokenCache":"c","scale":2})");
    // An array has no keys to merge or list, so the file is taken whole and reported as "(all)".
    write(".config/Claude/extensions-installations.json", R"(["not", "an", "object"])");
    write(".config/Claude/Claude Extensions/ant.dir.github/manifest.json", "{}");
    write(".config/Claude/Cookies", "cookies");
    write(".config/Claude/Local Storage/leveldb/000003.log", "state");

    const Report report = run();
    EXPECT_EQ(report.added, (Strings{
                                "Claude: claude_desktop_config.json (mcpServers, preferences)",
                                "Claude: Claude Extensions/ant.dir.github",
                                "Claude: extensions-installations.json (all)",
                                "Claude: config.json (locale, userThemeMode)",
                            }));
    // One folder below Claude Extensions counts as one extension, however many files it holds.
    EXPECT_EQ(report.counts, (std::map<Kind, int>{{Kind::extensions, 1}}));
    EXPECT_EQ(summary(report.counts, report.kinds), "1 extension, settings and theme");
    EXPECT_EQ(
        readJson(data("claude_desktop_config.json")),
        (JsonValue{{"mcpServers", {{"github", {{"command", "npx"}, {"env", {{"GH_HOST", "github.com"}}}}}}},
                   {"preferences", {{"quickEntryShortcut", "off"}}}}));
    EXPECT_EQ(test::readFile(data("extensions-installations.json")), R"(["not", "an", "object"])");
    EXPECT_EQ(readJson(data("config.json")), (JsonValue{{"locale", "fr-FR"}, {"userThemeMode", "dark"}}));
    EXPECT_FALSE(itemExists(data("Cookies")));
    EXPECT_FALSE(itemExists(data("Local Storage")));
}

TEST_F(CarryOverTest, EditorSettingsComeFromTheXdgConfigFolder)
{
    m_space.source.bundleID = "com.microsoft.VSCode";
    m_space.engine = AppEngine::Electron;
    m_space.options.separateCommandLineTools = false;
    // Reported without a key list and read back as the same text, because this file is copied
    // whole and not merged by key.
    write(".config/Code/User/settings.json", R"({"editor.fontSize": 14})");
    write(".config/Code/User/snippets/cpp.json", "{}");
    // Lies in the same User folder as the settings, to show that the folder isn't copied
    // wholesale.
    write(".config/Code/User/globalStorage/state.vscdb", "state");

    const Report report = run();
    EXPECT_EQ(report.added, (Strings{"Code: User/settings.json", "Code: User/snippets/cpp.json"}));
    EXPECT_EQ(report.kinds, (std::set<Kind>{Kind::settings, Kind::snippets}));
    EXPECT_EQ(test::readFile(data("User/settings.json")), R"({"editor.fontSize": 14})");
    EXPECT_FALSE(itemExists(data("User/globalStorage")));
}

TEST_F(CarryOverTest, DamagedOrMistypedItemsAddNothingAndAreLeftAlone)
{
    // Source and destination each get something of the wrong type or contents; only the GitHub CLI
    // file has a clear way through.
    write(".claude/skills", "a file where a folder belongs");
    m_env.makeFolder("home/.claude/settings.json");
    write(".claude.json", R"({"theme":"dark"})");
    write(".codex/config.toml", "model = 1\n");
    // Deliberately not valid JSON: this file is copied without being parsed, so its contents must
    // not hold it back.
    write(".config/gh/config.yml", "{ not json, not needed }");
    // Cut off after the comma, so it can't be parsed. Merging into it would mean discarding what
    // the Space has, so it must stay byte for byte.
    const std::string damaged = "{\"theme\": \"dark\",";
    m_env.writeFile(tools("claude/.claude.json").lexically_relative(m_env.root()), damaged);
    // Where the Codex folder should be, the Space holds a file: nothing can be written.
    m_env.writeFile(tools("codex").lexically_relative(m_env.root()), "in the way");

    const Report report = run();
    EXPECT_EQ(report.added, (Strings{"GitHub CLI: config.yml"}));
    EXPECT_EQ(report.found, 5); // skills, settings.json, .claude.json, config.toml, config.yml
    // No entry at all for skills, in contrast to the 0 given when a real skills folder adds
    // nothing.
    EXPECT_EQ(report.counts, (std::map<Kind, int>{}));
    EXPECT_EQ(test::readFile(tools("claude/.claude.json")), damaged);
    EXPECT_EQ(test::readFile(tools("codex")), "in the way");
}

TEST_F(CarryOverTest, WhatTheUserCannotReadIsLeftOutAndTheRestStillComes)
{
    write(".claude/skills/open/SKILL.md", "open");
    write(".claude/skills/private/SKILL.md", "private");
    write(".claude/settings.json", R"({"model":"opus"})");
    write(".codex/config.toml", "model = 1\n");
    // Access is opened up first and then narrowed for the three private items, so those end up
    // readable by their owner alone whatever this call set.
    test::openToOthers(m_env.root().string());
    // The run without privileges has to create the Space's folders below this one.
    fs::permissions(m_env.ovlRoot(), fs::perms::all);
    fs::permissions(home(".claude/skills/private"), fs::perms::owner_all);
    fs::permissions(home(".claude/settings.json"), fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(home(".codex/config.toml"), fs::perms::owner_read | fs::perms::owner_write);

    // Permission bits don't stop root from reading, so the run has to happen without privileges
    // for the narrowed modes to matter. The outcome comes back as a number, 0 meaning the report
    // was as expected.
    const int result = test::runWithoutPrivileges([this] {
        const Report report = run();
        // Unreadable sources still count as found: the skills folder, settings.json and
        // config.toml make 3, though only one skill is added.
        return report.added == Strings{"Claude Code: skills/open"} && report.found == 3 ? 0 : 1;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(test::readFile(tools("claude/skills/open/SKILL.md")), "open");
    EXPECT_FALSE(itemExists(tools("claude/skills/private")));
    EXPECT_FALSE(itemExists(tools("claude/settings.json")));
    EXPECT_FALSE(itemExists(tools("codex/config.toml")));
}

TEST_F(CarryOverTest, RulesNamingLoginsOrBrowserStateAreNeverCarriedOut)
{
    write("app/sessions/s1.json", "{}");
    write("app/Default/Cookies", "cookies");
    write("app/Preferences", R"({"theme":"dark"})");
    write("app/prefs.json", R"({"theme":"dark"})");
    // Built by hand, since the rules themselves are under test here. The last two mirror each
    // other: one has the refused name Preferences as its source, the other as its destination, so
    // both sides of a rule must be checked.
    const Profile profile{"App",
                          home("app"),
                          data(""),
                          {
                              Rule{"sessions", "sessions", Kind::settings, Rule::Folder{}},
                              Rule{"Default/Cookies", "Default/Cookies", Kind::settings, Rule::File{}},
                              Rule{"Preferences", "prefs.json", Kind::settings, Rule::Json{}},
                              Rule{"prefs.json", "Preferences", Kind::settings, Rule::Json{}},
                          }};
    // An entirely empty report: refused rules don't even count their existing sources as found.
    EXPECT_EQ(apply({profile}), Report{});
    // Not even the destination folder may be created when every rule is refused.
    EXPECT_FALSE(itemExists(data("")));
}

TEST(CarryOverItems, ExistenceDoesNotFollowTheLastLink)
{
    test::TestEnvironment env;
    const fs::path folder = env.makeFolder("folder");
    fs::create_symlink(folder, env.root() / "to-folder");
    fs::create_symlink(env.root() / "nowhere", env.root() / "dangling");
    // The link itself exists although its target doesn't, which lets a link in the Space count as
    // something already there.
    EXPECT_TRUE(itemExists(env.root() / "dangling"));
    EXPECT_FALSE(itemExists(env.root() / "nowhere"));
    EXPECT_TRUE(isFolder(folder));
    // A link to a folder isn't a folder by this test, so callers that want to accept one must
    // resolve it first.
    EXPECT_FALSE(isFolder(env.root() / "to-folder"));
}

} // namespace
