/*
 * Runs the ombrix script that CommandLineTool writes and checks its output, errors and exit
 * status. A test first calls refresh, which writes the script, the list of Spaces and the zsh and
 * bash start-up files; the script then reads them through OMBRIX_HOME. Much is repeated under
 * dash, bash and zsh, because the script has to behave alike in them. Fake tools print the
 * arguments and variables they receive, which shows what a command run as a Space would see. The
 * last tests start interactive shells and a pseudo-terminal to check prompts, tab style and
 * banner.
 */
#include "DataFixtures.h"
#include "GTestSupport.h"

#include "builder/Shell.h"
#include "data/CommandLineTool.h"
#include "model/Folders.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// Returns the mode without the file type, but with the set-ID and sticky bits. If stat fails, the
// test is marked as failed and the zeroed struct gives 0.
mode_t permissionsOf(const fs::path& file)
{
    struct stat info {};
    EXPECT_EQ(::stat(file.c_str(), &info), 0) << file;
    return info.st_mode & 07777;
}

// Holds two Spaces whose order in the list differs from the order they are passed in: m_quote has
// sort index 0 and m_work 1.
class OmbrixScriptTest : public test::IsolatedTest {
protected:
    void SetUp() override
    {
        m_work = test::makeSpace("Slack", "Work");
        m_work.colorHex = "E5484D";
        m_work.sortIndex = 1;
        // Quotes, command substitutions, a zsh prompt escape and a bash one in a single name:
        // quoting that misses one of them changes the text or runs something.
        m_quote = test::makeSpace("Claude", "Bob's \"Lab\" $(id) `id` %~ \\w");
        // Set by hand, so the expected texts below do not hang on how a slug is made from this
        // name.
        m_quote.cliSlug = "bob-s-lab";
        m_quote.colorHex = "3B82F6";
        m_quote.sortIndex = 0;
        m_bin = m_env.makeFolder("bin");
    }

    // Lines logged by the refresh gather in m_log, which is not emptied between calls.
    void refresh()
    {
        CommandLineTool::refresh({m_work, m_quote}, [this](const std::string& l) { m_log.push_back(l); });
    }

    // A program on the PATH of the script's runs that prints its name, its arguments
    // and the Space's variables.
    fs::path fakeTool(const std::string& name) const
    {
        // For `claude --help` the first line is "claude|--help|"; after it come the six variables,
        // one to a line, in the order listed here. Tests that pick out a line rely on this order.
        const fs::path tool = m_env.writeFile(
            m_bin / name,
            "#!/bin/sh\nprintf '%s|' \"$(basename \"$0\")\" \"$@\"; echo\n"
            "printf '%s\\n' \"$OMBRIX\" \"$OMBRIX_SLUG\" \"$OMBRIX_COLOR\" \"$CLAUDE_CONFIG_DIR\" "
            "\"$CODEX_HOME\" \"$GH_CONFIG_DIR\"\n");
        fs::permissions(tool, fs::perms::owner_all);
        return tool;
    }

    // OMBRIX_HOME leads the script to the test's own files. Tests that need another shell or
    // set-up change a copy of this map.
    Shell::Environment environment() const
    {
        return {{"HOME", m_env.home().string()},
                {"PATH", m_bin.string() + ":/usr/bin:/bin"},
                {"OMBRIX_HOME", commandLineRootURL().string()},
                {"SHELL", "/bin/sh"},
                {"LANG", "C.UTF-8"}};
    }

    // Runs the installed script with `interpreter`, as `sh ombrix …` would.
    Shell::Result ombrix(const std::string& interpreter, const std::vector<std::string>& arguments,
                         std::optional<Shell::Environment> env = std::nullopt) const
    {
        // The script's path is the interpreter's first argument, so its shebang line plays no part
        // and any of the shells can be made to read it.
        std::vector<std::string> all{CommandLineTool::scriptURL().string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return Shell::runSynchronously(interpreter, all, env ? *env : environment(),
                                       std::chrono::seconds(20));
    }

    Space m_work;
    Space m_quote;
    fs::path m_bin;
    std::vector<std::string> m_log;
};

// zsh, unlike the other two, does not split unquoted variables into words by default, so a script
// can pass in one and fail in another.
const std::vector<std::string> kInterpreters = {"/bin/dash", "/bin/bash", "/usr/bin/zsh"};

TEST_F(OmbrixScriptTest, RefreshWritesTheScriptOnlyWhenItChanges)
{
    refresh();
    const fs::path script = CommandLineTool::scriptURL();
    EXPECT_EQ(test::readFile(script), CommandLineTool::scriptText());
    EXPECT_EQ(permissionsOf(script), 0755u);
    EXPECT_TRUE(m_log.empty());

    // Unchanged: the user's permissions and the modification time stay.
    fs::permissions(script, fs::perms::owner_all);
    // Taken after the change of permissions and before the second refresh, so that equal times
    // mean the file was not written.
    const auto written = fs::last_write_time(script);
    refresh();
    // 0700 and not 0755 shows that an unchanged script does not even have its mode reset.
    EXPECT_EQ(permissionsOf(script), 0700u);
    EXPECT_EQ(fs::last_write_time(script), written);

    // Changed: written whole and made 0755 again.
    m_env.writeFile(script, "#!/bin/sh\necho an older version\n");
    // Both text and mode are off now; an update that wrote the text alone would leave the script
    // without its execute bit.
    fs::permissions(script, fs::perms::owner_read | fs::perms::owner_write);
    refresh();
    EXPECT_EQ(test::readFile(script), CommandLineTool::scriptText());
    EXPECT_EQ(permissionsOf(script), 0755u);

    for (const auto& [name, text] : CommandLineTool::zshFiles())
        EXPECT_EQ(test::readFile(commandLineRootURL() / ".zsh" / name), text) << name;
    EXPECT_EQ(test::readFile(commandLineRootURL() / ".bash/.bashrc"), CommandLineTool::bashFile());
}

TEST_F(OmbrixScriptTest, SpacesFileListsSpacesBySortIndexWithControlCharactersBlanked)
{
    Space tabbed = test::makeSpace("Slack", "Tab\there\nrogue\tline");
    // The same index as m_work, which is passed first and also comes first in the text.
    tabbed.sortIndex = 1;
    const std::string text = CommandLineTool::spacesFileText({m_work, m_quote, tabbed});
    // A line holds slug, name, colour, app name and bundle ID with tabs between them. A tab or
    // line end inside a name would shift the fields or start a false record, so
    // "Tab\there\nrogue\tline" becomes "Tab here rogue line".
    EXPECT_EQ(text, "bob-s-lab\t" + m_quote.name + "\t3B82F6\tClaude\t" + m_quote.copyBundleID() + "\n" +
                        "work\tWork\tE5484D\tSlack\t" + m_work.copyBundleID() + "\n" + tabbed.cliSlug +
                        "\tTab here rogue line\tE5484D\tSlack\t" + tabbed.copyBundleID() + "\n");
    EXPECT_EQ(CommandLineTool::spacesFileText({}), "");
}

TEST_F(OmbrixScriptTest, AFailedRefreshStopsAndLogsOneLine)
{
    fs::create_directories(m_env.ovlRoot());
    // With a plain file in its place the folder cannot be made, so the refresh fails there. The
    // script lies elsewhere and has been written by then.
    m_env.writeFile(commandLineRootURL(), "a file where the folder should be");
    refresh();
    EXPECT_TRUE(fs::exists(CommandLineTool::scriptURL()));
    ASSERT_EQ(m_log.size(), 1u);
    // rfind from position 0 tests the beginning only; what follows is the reason, whose wording is
    // left open.
    EXPECT_EQ(m_log[0].rfind("Ombrivel: couldn\u2019t update the ombrix command: ", 0), 0u) << m_log[0];
}

TEST_F(OmbrixScriptTest, ListsHelpsAndRefusesUnderEveryShell)
{
    for (const std::string& sh : kInterpreters) {
        CommandLineTool::refresh({});
        // The first run meets no list at all and the second, after another refresh, a list without
        // Spaces; both must give the same friendly line.
        fs::remove(commandLineRootURL() / ".spaces");
        EXPECT_EQ(ombrix(sh, {}).output, "No Spaces yet. Make one in Ombrivel.\n") << sh;
        CommandLineTool::refresh({});
        const Shell::Result empty = ombrix(sh, {"ls"});
        EXPECT_EQ(empty.status, 0) << sh;
        EXPECT_EQ(empty.output, "No Spaces yet. Make one in Ombrivel.\n") << sh;

        refresh();
        const Shell::Result list = ombrix(sh, {});
        EXPECT_EQ(list.status, 0) << sh;
        // The colour 3B82F6 read in pairs is 59, 130, 246. Slugs are padded so that the app names
        // line up: 9 letters and 8 blanks, or 4 letters and 13 blanks, make 17 columns.
        EXPECT_EQ(list.output, "Your Spaces:\n"
                               "  \033[38;2;59;130;246m\u25cf\033[0m bob-s-lab        Claude \u00b7 " +
                                   m_quote.name +
                                   "\n"
                                   "  \033[38;2;229;72;77m\u25cf\033[0m work             Slack \u00b7 Work\n"
                                   "\n"
                                   "Run one with: ombrix <space> claude\n")
            << sh;

        const std::string usage =
            "Usage:\n"
            "  ombrix                     List your Spaces\n"
            "  ombrix <space>             Open a shell signed in as <space>\n"
            "  ombrix <space> <command>   Run a command as <space>, e.g. ombrix work claude\n"
            "  ombrix open <space>        Open the Space's app\n"
            "  ombrix env <space>         Print its variables: eval \"$(ombrix env work)\"\n"
            "  ombrix --version           Print the version of Ombrivel that wrote it\n";
        EXPECT_EQ(ombrix(sh, {"--help"}).output, usage) << sh;
        const Shell::Result version = ombrix(sh, {"--version"});
        EXPECT_EQ(version.status, 0) << sh;
        // The expected version is joined to the text as a string literal, so the build has to
        // define it as one.
        EXPECT_EQ(version.output, "ombrix (Ombrivel) " OVL_EXPECTED_VERSION "\n") << sh;
        // Usage errors go to standard error, as a command's do.
        for (const char* command : {"open", "env"}) {
            const Shell::Result bare = ombrix(sh, {command});
            // Status 2 stands for a wrong call; a well-formed call for an unknown Space gives 1,
            // as checked below.
            EXPECT_EQ(bare.status, 2) << sh << " " << command;
            EXPECT_EQ(bare.output, "") << sh << " " << command;
            EXPECT_EQ(bare.error, usage) << sh << " " << command;
        }
        // An option it does not know is an option, not a Space nobody has.
        for (const char* option : {"--bogus", "-x"}) {
            const Shell::Result unknown = ombrix(sh, {option, "work"});
            EXPECT_EQ(unknown.status, 2) << sh << " " << option;
            EXPECT_EQ(unknown.error, std::string("ombrix: unknown option \u201c") + option +
                                         "\u201d. Run ombrix --help to see the commands.\n")
                << sh;
        }

        const Shell::Result unknown = ombrix(sh, {"env", "Nobody"});
        EXPECT_EQ(unknown.status, 1) << sh;
        EXPECT_EQ(unknown.error, "ombrix: no Space called \u201cNobody\u201d.\n") << sh;
        const Shell::Result unknownRun = ombrix(sh, {"Nobody", "true"});
        EXPECT_EQ(unknownRun.status, 1) << sh;
        // Running a command adds a hint on how to list the Spaces, which the message of `env` does
        // not have.
        EXPECT_EQ(unknownRun.error, "ombrix: no Space called \u201cNobody\u201d. Run ombrix to see them.\n")
            << sh;
    }
}

TEST_F(OmbrixScriptTest, EnvPrintsExportsThatAShellReadsBackExactly)
{
    refresh();
    for (const std::string& sh : kInterpreters) {
        // Typed in capitals, to show that the slug is found in any case.
        const Shell::Result env = ombrix(sh, {"env", "BOB-S-LAB"});
        EXPECT_EQ(env.status, 0) << sh << env.error;
        const std::string root = commandLineRootURL().string();
        // Inside single quotes the shell leaves $(id), `id` and the backslash alone, so just the
        // quote in Bob's needs the '\'' form.
        EXPECT_EQ(env.output.substr(0, env.output.find('\n')),
                  "export OMBRIX='Bob'\\''s \"Lab\" $(id) `id` %~ \\w'")
            << sh;

        // Evaluated by a shell, every value comes back unchanged.
        const fs::path exports = m_env.writeFile("exports.sh", env.output);
        // The word `sh` fills $0 and the file becomes $1. Sourcing it with `.` sets the variables
        // in this same shell, where printf can show them.
        const Shell::Result read = Shell::runSynchronously(
            "/bin/sh", {"-c",
                        ". \"$1\"; printf '%s\\n' \"$OMBRIX\" \"$OMBRIX_SLUG\" \"$OMBRIX_COLOR\" "
                        "\"$CLAUDE_CONFIG_DIR\" \"$CODEX_HOME\" \"$GH_CONFIG_DIR\"",
                        "sh", exports.string()});
        EXPECT_EQ(read.output, m_quote.name + "\nbob-s-lab\n#3B82F6\n" + root + "/bob-s-lab/claude\n" + root +
                                   "/bob-s-lab/codex\n" + root + "/bob-s-lab/gh\n")
            << sh;
        // Printing the variables also creates the folders they name, so a tool started after eval
        // finds them.
        for (const char* folder : {"claude", "codex", "gh"})
            EXPECT_TRUE(fs::is_directory(commandLineRootURL() / "bob-s-lab" / folder)) << folder;
    }

    // Names match in any case, slugs as typed in any case; the first line wins.
    Space other = test::makeSpace("Discord", "work");
    other.cliSlug = "personal";
    other.sortIndex = 5;
    CommandLineTool::refresh({m_work, other});
    // Twenty characters are just the length of export OMBRIX='Work'. The two Spaces are named
    // "Work" and "work", so the case of the printed name tells which one was found.
    EXPECT_EQ(ombrix("/bin/sh", {"env", "WORK"}).output.substr(0, 20), "export OMBRIX='Work'");
    EXPECT_EQ(ombrix("/bin/sh", {"env", "Personal"}).output.substr(0, 20), "export OMBRIX='work'");
}

TEST_F(OmbrixScriptTest, AnExactSlugWinsOverANameEarlierInTheList)
{
    // Listed first: a Space named "Work" whose slug is taken elsewhere.
    Space named = test::makeSpace("Slack", "Work");
    named.cliSlug = "work-2";
    named.sortIndex = 0;
    Space slugged = test::makeSpace("Claude", "Claude");
    slugged.cliSlug = "work";
    slugged.sortIndex = 1;
    // Has the same name as `named` apart from case but comes last, so it must not answer to "work"
    // in either half of the test.
    Space twin = test::makeSpace("Discord", "work");
    twin.cliSlug = "discord-work";
    twin.sortIndex = 2;
    CommandLineTool::refresh({named, slugged, twin});
    const fs::path tool = fakeTool("whoami-space");
    // `typed` is the word given and `slug` the Space that must answer. All spellings of "work"
    // reach `slugged`, although `named` comes earlier and bears that name. "claude" is nobody's
    // slug, so it is matched as a name and again gives `slugged`, whose slug is "work".
    const struct {
        std::string typed;
        std::string slug;
    } rows[] = {{"work", "work"},     {"WORK", "work"},   {"Work", "work"},
                {"work-2", "work-2"}, {"claude", "work"}, {"discord-work", "discord-work"}};
    for (const std::string& sh : kInterpreters) {
        for (const auto& row : rows) {
            const Shell::Result run = ombrix(sh, {row.typed, tool.string()});
            EXPECT_EQ(run.status, 0) << sh << " " << row.typed << run.error;
            // The second printed line is OMBRIX, the third OMBRIX_SLUG.
            const std::size_t second = run.output.find('\n', run.output.find('\n') + 1);
            // `second` is the position of the second line end. For "whoami-space|\nClaude\nwork\n"
            // it is 20 and the next one 25, so 25 - 20 - 1 = 4 characters from 21 on are "work".
            EXPECT_EQ(run.output.substr(second + 1, run.output.find('\n', second + 1) - second - 1), row.slug)
                << sh << " " << row.typed;
        }
        const Shell::Result env = ombrix(sh, {"env", "Work"});
        EXPECT_NE(env.output.find("export OMBRIX_SLUG='work'\n"), std::string::npos) << sh << env.output;
    }
    // Names alone: the first in the list's order.
    slugged.cliSlug = "claude";
    // The list has to be written again for the new slug to count. No slug is "work" any more, and
    // of the two Spaces with that name `named` has the lower index.
    CommandLineTool::refresh({named, slugged, twin});
    EXPECT_NE(ombrix("/bin/sh", {"env", "work"}).output.find("export OMBRIX_SLUG='work-2'\n"),
              std::string::npos);
}

TEST_F(OmbrixScriptTest, RunsACommandAsTheSpaceWithItsArguments)
{
    refresh();
    const fs::path claude = fakeTool("claude");
    const std::string root = commandLineRootURL().string();
    for (const std::string& sh : kInterpreters) {
        // The blank and the quote show that arguments reach the tool as separate words, not joined
        // and split again. `--help` after the command belongs to the tool and not to ombrix.
        const Shell::Result run = ombrix(sh, {"work", claude.string(), "--help", "two words", "it's"});
        EXPECT_EQ(run.status, 0) << sh << run.error;
        // Not a terminal: no title, colour or banner.
        EXPECT_EQ(run.output, "claude|--help|two words|it's|\nWork\nwork\n#E5484D\n" + root +
                                  "/work/claude\n" + root + "/work/codex\n" + root + "/work/gh\n")
            << sh;
        EXPECT_EQ(run.error, "") << sh;
    }
    // `false` ends with 1, and the script must hand that on as its own status.
    EXPECT_EQ(ombrix("/bin/sh", {"work", "false"}).status, 1) << "the command's own status";
    // A tool that is not there is said in one line, without the script's own name.
    for (const std::string& sh : kInterpreters) {
        const Shell::Result missing = ombrix(sh, {"work", "no-such-tool", "--flag"});
        // 127 is the status shells themselves use for a command that was not found.
        EXPECT_EQ(missing.status, 127) << sh;
        EXPECT_EQ(missing.error, "ombrix: command not found: no-such-tool\n") << sh;
        EXPECT_EQ(missing.output, "") << sh;
    }

    // Installed, it runs by its name from the command path.
    CommandLineTool::install();
    Shell::Environment installed = environment();
    // The link's folder goes in front, and the folder with the fake claude stays on PATH behind
    // it, so bash finds ombrix and the script finds claude.
    installed["PATH"] = CommandLineTool::linkFolderURL().string() + ":" + installed["PATH"];
    const Shell::Result byName = Shell::runSynchronously("/bin/bash", {"-c", "ombrix work claude --version"},
                                                         installed, std::chrono::seconds(20));
    EXPECT_EQ(byName.output.substr(0, byName.output.find('\n')), "claude|--version|") << byName.error;

    // Without OMBRIX_HOME the script looks in ~/.ombrix, where nothing is.
    Shell::Environment bare = environment();
    bare.erase("OMBRIX_HOME");
    // With no list to search, "work" is an unknown Space, hence status 1.
    EXPECT_EQ(ombrix("/bin/sh", {"work", "true"}, bare).status, 1);
}

TEST_F(OmbrixScriptTest, OpenLaunchesTheCopysDesktopEntry)
{
    refresh();
    // The fake gio takes the place of the real launcher, so no app is started and the first line
    // shows how it was called.
    fakeTool("gio");
    const Shell::Result open = ombrix("/bin/sh", {"open", "work"});
    EXPECT_EQ(open.output.substr(0, open.output.find('\n')),
              "gio|launch|" + (m_env.home() / ".local/share/applications").string() + "/" +
                  m_work.copyBundleID() + ".desktop|");
}

TEST_F(OmbrixScriptTest, ShellsStartAsTheSpace)
{
    refresh();
    // The user keeps their zsh set-up in a ZDOTDIR of their own.
    const fs::path userZsh = m_env.makeFolder("zdotdir");
    // The prompt and USER_RC reveal whether this file was read; prompt_subst makes zsh expand
    // substitutions in prompts, the harder case for a name with $(id) in it.
    m_env.writeFile(userZsh / ".zshrc", "PROMPT='user> '\nsetopt prompt_subst\nUSER_RC=yes\n");
    Shell::Environment zshEnv = environment();
    zshEnv.erase("SHELL"); // zsh when unset
    zshEnv["ZDOTDIR"] = userZsh.string();
    // Typed into the new shell as its input: one line prints the variables raw, the other expands
    // the prompt as zsh would show it.
    const fs::path input = m_env.writeFile("input", "print -r -- \"$ZDOTDIR|$OMBRIX_REAL_ZDOTDIR|$USER_RC\"\n"
                                                    "print -rP -- \"$PROMPT\"\nexit\n");
    // sh receives the script as $0 and the input file as $1. This call names no command after the
    // Space, so the script opens a shell, which reads the redirected file.
    const Shell::Result zsh = Shell::runSynchronously(
        "/bin/sh",
        {"-c", "exec \"$0\" bob-s-lab < \"$1\"", CommandLineTool::scriptURL().string(), input.string()},
        zshEnv, std::chrono::seconds(20));
    const std::string lines = zsh.output;
    // The Space's shell has its own .zsh folder as ZDOTDIR and remembers the user's in
    // OMBRIX_REAL_ZDOTDIR; "yes" proves that the user's .zshrc was still read.
    EXPECT_NE(lines.find((commandLineRootURL() / ".zsh").string() + "|" + userZsh.string() + "|yes\n"),
              std::string::npos)
        << lines << zsh.error;
    // The name shows as written: no prompt escape or substitution in it runs.
    EXPECT_NE(lines.find("\033[38;2;59;130;246m\u25cf " + m_quote.name + "\033[39m user> "),
              std::string::npos)
        << lines;

    // bash reads the system's bashrc, which sets a prompt of its own, then the user's;
    // the Space's mark goes in front of what they leave. Not even the prompt's own
    // escapes in the name take effect.
    m_env.writeFile("home/.bashrc", "PS1='user> '\nUSER_RC=yes\n");
    Shell::Environment bashEnv = environment();
    bashEnv["SHELL"] = "/bin/bash";
    const fs::path bashInput = m_env.writeFile("bash-input", "echo \"rc=$USER_RC\"\nexit\n");
    const Shell::Result bash = Shell::runSynchronously(
        "/bin/sh",
        {"-c", "exec \"$0\" bob-s-lab < \"$1\"", CommandLineTool::scriptURL().string(), bashInput.string()},
        bashEnv, std::chrono::seconds(20));
    EXPECT_NE(bash.output.find("rc=yes\n"), std::string::npos) << bash.output << bash.error;
    // bash writes its prompt to standard error, so it is looked for there, while the echoed rc
    // line is in the output.
    EXPECT_NE(bash.error.find("\033[38;2;59;130;246m\u25cf " + m_quote.name + "\033[39m user> "),
              std::string::npos)
        << bash.error;

    // Other shells get the prompt in PS1, which reads the name when it is shown.
    Shell::Environment dashEnv = environment();
    dashEnv["SHELL"] = "/bin/dash";
    const fs::path exitInput = m_env.writeFile("exit-input", "exit\n");
    const Shell::Result dash = Shell::runSynchronously(
        "/bin/sh",
        {"-c", "exec \"$0\" bob-s-lab < \"$1\"", CommandLineTool::scriptURL().string(), exitInput.string()},
        dashEnv, std::chrono::seconds(20));
    // Just the dot, the name and the closing " $ " are looked for here; colour is left out of the
    // check.
    EXPECT_NE(dash.error.find("\u25cf " + m_quote.name + " $ "), std::string::npos) << dash.error;
}

TEST_F(OmbrixScriptTest, OnATerminalTheTabIsStyledAndTheBannerShown)
{
    refresh();
    fakeTool("gh");
    Shell::Environment env = environment();
    env["TERM"] = "dumb";
    // `script` hands this string to a shell, so the path is quoted against blanks.
    const std::string command = "'" + CommandLineTool::scriptURL().string() + "' work gh auth login";
    // Gives the command a pseudo-terminal, where the other runs write to no terminal. -q drops
    // script's own messages, -e passes on the command's status, and the recording goes to
    // /dev/null.
    const Shell::Result run = Shell::runSynchronously("/usr/bin/script", {"-qec", command, "/dev/null"}, env,
                                                      std::chrono::seconds(20));
    EXPECT_EQ(run.status, 0) << run.output << run.error;
    // E5484D read in pairs is 229, 72, 77. A terminal turns line ends into CR LF, so the searched
    // texts contain none.
    EXPECT_NE(
        run.output.find("\033[2m\u25b8 Space:\033[0m \033[1;38;2;229;72;77mWork\033[0m\033[2m \u00b7 config "
                        "~/.ombrix/work/gh\033[0m"),
        std::string::npos)
        << run.output;
    // The first sequence sets the tab's title, and the other three its colour, one channel each;
    // \007 ends a sequence.
    EXPECT_NE(run.output.find("\033]1;gh \u00b7 Work\007\033]6;1;bg;red;brightness;229\007"
                              "\033]6;1;bg;green;brightness;72\007\033]6;1;bg;blue;brightness;77\007"),
              std::string::npos)
        << run.output;
    // After title, colour and banner the tool itself must still run with its arguments.
    EXPECT_NE(run.output.find("gh|auth|login|"), std::string::npos) << run.output;
}

} // namespace
