/*
 * Checks how the ombrix command reaches the user: the link in ~/.local/bin, the line that puts
 * this folder on PATH, and the terminal window that runs a command as a Space. The fixture puts a
 * bin folder of the test environment in front of PATH, and small scripts written into it play the
 * login shell, the terminal and the tools. The checks then look at what those scripts print and at
 * what lies on disk afterwards. SHELL, PATH and the other variables steer the code under test, so
 * they are set before the call that depends on them.
 */
#include "DataFixtures.h"
#include "GTestSupport.h"
#include "Unprivileged.h"

#include "builder/Shell.h"
#include "data/CommandLineTool.h"
#include "model/Folders.h"
#include "platform/Environment.h"
#include "platform/FileError.h"

#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace ovl;
using namespace std::chrono_literals;

namespace {

class CommandInstallTest : public test::IsolatedTest {
protected:
    void SetUp() override
    {
        // Being first on PATH, this folder wins over a program of the same name elsewhere, while
        // the rest stays reachable for sh and sleep. The fallback covers a run with PATH unset.
        m_bin = m_env.makeFolder("bin");
        m_env.setVariable("PATH", m_bin.string() + ":" +
                                      platform::environmentValue("PATH").value_or("/usr/bin:/bin"));
    }

    // Writes a script into the folder in front of PATH and returns its path. The shebang line is
    // added here, so `body` holds just the commands and brings its own final newline.
    fs::path executable(const std::string& name, const std::string& body) const
    {
        const fs::path file = m_env.writeFile(m_bin / name, "#!/bin/sh\n" + body);
        // Without the execute bit the script could be neither started by its path nor found
        // through PATH.
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }

    fs::path zprofile() const { return m_env.home() / ".zprofile"; }

    fs::path m_bin;
};

TEST_F(CommandInstallTest, InstallReplacesFilesAndLinksAndUninstallOnlyRemovesItsOwn)
{
    const fs::path link = CommandLineTool::linkURL();
    EXPECT_EQ(link, m_env.home() / ".local/bin/ombrix");
    EXPECT_FALSE(CommandLineTool::isInstalled());

    m_env.writeFile(link, "a file of the user's");
    CommandLineTool::install();
    EXPECT_TRUE(CommandLineTool::isInstalled());
    // read_symlink throws for a plain file, so this also fails if the user's file is still in
    // place.
    EXPECT_EQ(fs::read_symlink(link), CommandLineTool::scriptURL());

    fs::remove(link);
    // The target does not exist: a check that follows the link finds nothing, yet creating a new
    // link at this path would fail because the name is taken. The second install then meets its
    // own link.
    fs::create_symlink(m_env.root() / "gone", link);
    CommandLineTool::install();
    CommandLineTool::install();
    EXPECT_TRUE(CommandLineTool::isInstalled());

    CommandLineTool::uninstall();
    EXPECT_FALSE(CommandLineTool::isInstalled());
    // symlink_status looks at the link itself, so a link left behind would be noticed even if its
    // target were gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));

    // Links elsewhere, relative links and files are the user's.
    for (const fs::path& target : {m_env.root() / "other", fs::path("../../Ombrivel/bin/ombrix")}) {
        // The relative target counts from the link's folder, so ../../Ombrivel/bin/ombrix means
        // ~/Ombrivel/bin/ombrix.
        fs::create_symlink(target, link);
        EXPECT_FALSE(CommandLineTool::isInstalled()) << target;
        CommandLineTool::uninstall();
        EXPECT_EQ(fs::read_symlink(link), target);
        fs::remove(link);
    }

    // Makes the link path itself a folder with something in it, which replacing would lose.
    fs::create_directories(link / "inside");
    try {
        CommandLineTool::install();
        FAIL() << "a folder at the link path must not be replaced";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), EISDIR);
        EXPECT_NE(std::string(error.what()).find(link.string()), std::string::npos) << error.what();
    }
    EXPECT_TRUE(fs::exists(link / "inside"));
}

TEST_F(CommandInstallTest, ProfileGetsThePathLineOnce)
{
    const std::string line = std::string(CommandLineTool::kZprofileLine);
    // Written out in full on purpose. The leading newline keeps the line apart from a profile
    // whose last line has no line end, and $HOME and $PATH stay unexpanded for the shell to fill
    // in.
    EXPECT_EQ(line, "\nexport PATH=\"$HOME/.local/bin:$PATH\"  # added by Ombrivel for the ombrix command\n");

    CommandLineTool::addToZprofile();
    CommandLineTool::addToZprofile();
    EXPECT_EQ(test::readFile(zprofile()), line);

    // This text has no export line, yet nothing is added: the words "added by Ombrivel" are enough
    // to count as done, so a user may edit the line.
    m_env.writeFile(zprofile(), "# added by Ombrivel, kept by hand\n");
    CommandLineTool::addToZprofile();
    EXPECT_EQ(test::readFile(zprofile()), "# added by Ombrivel, kept by hand\n");

    // A linked profile is added to where it lies, and stays linked.
    fs::remove(zprofile());
    const fs::path kept = m_env.writeFile("dotfiles/zprofile", "export EDITOR=vi\n");
    fs::create_symlink(kept, zprofile());
    CommandLineTool::addToZprofile();
    // Renaming a new file over the path would replace the link with a plain file and leave the
    // linked one without the line; the two checks together rule that out.
    EXPECT_TRUE(fs::is_symlink(zprofile()));
    EXPECT_EQ(test::readFile(kept), "export EDITOR=vi\n" + line);
}

TEST_F(CommandInstallTest, AProfileThatCannotBeReadIsLeftAlone)
{
    fs::create_directories(zprofile() / "not a file");
    try {
        CommandLineTool::addToZprofile();
        ADD_FAILURE() << "a folder is no profile to add to";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.code(), EISDIR) << "refused when reading, before anything is written";
    }
    EXPECT_TRUE(fs::is_directory(zprofile() / "not a file"));

    // A profile its owner may write but not read keeps what it holds.
    fs::remove_all(zprofile());
    m_env.writeFile(zprofile(), "export SECRET_SETUP=1\n");
    // Mode 0222 lets an unprivileged process write the profile but not read it. Home is opened to
    // 0777 so that EACCES cannot come from a missing right on that folder.
    test::openToOthers(m_env.root().string());
    ::chmod(m_env.home().c_str(), 0777);
    ::chmod(zprofile().c_str(), 0222);
    const int result = test::runWithoutPrivileges([] {
        try {
            CommandLineTool::addToZprofile();
        } catch (const platform::FileError& error) {
            return error.code() == EACCES ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(result, 0) << "expected EACCES (0), another error (2) or success (1)";
    ::chmod(zprofile().c_str(), 0644);
    // Readable again, the profile must hold exactly its old text: neither emptied nor with the
    // line appended.
    EXPECT_EQ(test::readFile(zprofile()), "export SECRET_SETUP=1\n");
}

TEST_F(CommandInstallTest, PathCheckAsksTheLoginShell)
{
    const std::string localBin = (m_env.home() / ".local/bin").string();
    struct Case {
        std::string printed;
        bool expected;
    };
    // Cut at its colons, the first output has the piece " <localBin> \n", which matches once the
    // blanks and line end around it are dropped; the greeting does no harm. A trailing slash or an
    // unexpanded ~ makes another string and does not match.
    const std::vector<Case> cases = {
        {"Welcome back!\n/usr/bin: " + localBin + " \n:/bin", true},
        {"/usr/bin:" + localBin + "/:/bin", false},
        {"/usr/bin:~/.local/bin", false},
        {"", false},
    };
    for (const Case& c : cases) {
        // The fake prints nothing unless it is called with -lic and 'echo $PATH', so the first
        // case also proves how the shell is asked. `printed` stands between single quotes and must
        // not contain one.
        const fs::path shell =
            executable("fake-shell", "[ \"$1\" = -lic ] && [ \"$2\" = 'echo $PATH' ] && printf '%s\\n' '" +
                                         c.printed + "'\n");
        m_env.setVariable("SHELL", shell.string());
        EXPECT_EQ(CommandLineTool::isLocalBinOnPath(), c.expected) << c.printed;
    }

    // fish keeps PATH as a list: it is asked to join it the way the others print it.
    m_env.setVariable("SHELL",
                      executable("fish", "[ \"$2\" = 'string join : $PATH' ] && printf '%s\\n' '/usr/bin:" +
                                             localBin + "'\n")
                          .string());
    // Since the fake is silent for any other second argument, true shows that fish was asked in
    // its own words.
    EXPECT_TRUE(CommandLineTool::isLocalBinOnPath());

    // A shell that cannot be started gives the answer false, not an exception.
    m_env.setVariable("SHELL", (m_env.root() / "no-such-shell").string());
    EXPECT_FALSE(CommandLineTool::isLocalBinOnPath());

    // A start-up file that never returns does not hold the answer up.
    m_env.setVariable("SHELL", executable("hanging-shell", "sleep 30\n").string());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(CommandLineTool::isLocalBinOnPath(500ms));
    // Ten seconds leave a slow machine ample room beyond the 500 ms limit, yet waiting for the
    // script's 30 seconds would fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

TEST_F(CommandInstallTest, ThePathLineGoesWhereTheLoginShellReadsIt)
{
    const fs::path home = m_env.home();
    struct Case {
        std::string shell;
        std::vector<std::string> present; // start-up files there beforehand
        fs::path expected;
    };
    // A bash login shell reads the first it finds of .bash_profile, .bash_login and .profile. With
    // .bash_login and .profile present the line therefore belongs in .bash_login; a new
    // .bash_profile would make bash skip both.
    const std::vector<Case> cases = {
        {"/usr/bin/zsh", {".profile"}, home / ".zprofile"},
        {"/bin/bash", {}, home / ".profile"},
        {"/bin/bash", {".bash_login", ".profile"}, home / ".bash_login"},
        {"/usr/local/bin/bash", {".bash_login", ".bash_profile"}, home / ".bash_profile"},
        {"fish", {}, home / ".config/fish/conf.d/ombrix.fish"},
        {"/bin/dash", {".bash_profile"}, home / ".profile"},
    };
    for (const Case& c : cases) {
        // Files left by the case before would change which one bash picks.
        for (const char* file : {".profile", ".bash_login", ".bash_profile"})
            fs::remove(home / file);
        for (const std::string& file : c.present)
            m_env.writeFile(home / file, "# the user's\n");
        EXPECT_EQ(CommandLineTool::profileURL(c.shell), c.expected) << c.shell;
    }

    // fish gets its own file, in its own language, once.
    m_env.setVariable("SHELL", "/usr/bin/fish");
    EXPECT_EQ(CommandLineTool::addToProfile(), home / ".config/fish/conf.d/ombrix.fish");
    CommandLineTool::addToProfile();
    // The `contains` test keeps the folder from being put on PATH again when it is there already,
    // as in a fish started from another.
    EXPECT_EQ(test::readFile(home / ".config/fish/conf.d/ombrix.fish"),
              "\ncontains -- $HOME/.local/bin $PATH; or set -gx PATH $HOME/.local/bin $PATH"
              "  # added by Ombrivel for the ombrix command\n");
}

TEST_F(CommandInstallTest, BashFindsTheCommandOnceItsProfileHasTheLine)
{
    m_env.setVariable("SHELL", "/bin/bash");
    // refresh writes the script that install links to; bash finds the command only if the link
    // leads to an executable file.
    CommandLineTool::refresh({});
    CommandLineTool::install();
    // Were the folder on PATH already, the same check after addToProfile would prove nothing, so
    // the test stops here.
    ASSERT_FALSE(CommandLineTool::isLocalBinOnPath());

    EXPECT_EQ(CommandLineTool::addToProfile(), m_env.home() / ".profile");
    EXPECT_TRUE(CommandLineTool::isLocalBinOnPath());
    const Shell::Result found = Shell::runSynchronously("/bin/bash", {"-lc", "command -v ombrix"});
    EXPECT_EQ(found.status, 0) << found.output << found.error;
    // `command -v` prints the link's path as found on PATH, not the script behind it.
    EXPECT_EQ(found.output, CommandLineTool::linkURL().string() + "\n");
}

TEST_F(CommandInstallTest, TerminalCommandQuotesEveryWord)
{
    Space space = test::makeSpace("Slack", "Work");
    space.cliSlug = "it's a slug";
    const std::string text = CommandLineTool::terminalCommandText(space, {"gh", "auth", "login", "a 'b'"});
    // A quote inside single quotes is written '\'' : close, escaped quote, reopen. So a 'b'
    // becomes 'a '\''b'\''' , where the last two marks enclose nothing.
    EXPECT_EQ(text, "#!/bin/sh\nclear\nexport OMBRIX_HOME='" + commandLineRootURL().string() + "'\nexec '" +
                        CommandLineTool::scriptURL().string() +
                        "' 'it'\\''s a slug' 'gh' 'auth' 'login' 'a '\\''b'\\'''\n");

    // In the usual place the script finds its files by itself.
    m_env.setVariable("OVL_ROOT", std::nullopt);
    EXPECT_EQ(CommandLineTool::terminalCommandText(space, {}),
              "#!/bin/sh\nclear\nexec '" + CommandLineTool::scriptURL().string() + "' 'it'\\''s a slug'\n");
}

TEST_F(CommandInstallTest, TerminalRunsTheCommandAsTheSpace)
{
    // Every folder of the way has a blank and a quote in its name.
    m_env.setVariable("OVL_ROOT", m_env.makeFolder("Bob's root").string());
    const Space work = test::makeSpace("Slack", "Work");
    const fs::path output = m_env.root() / "terminal-output";
    m_env.setVariable("TERMINAL_OUTPUT", output.string());
    // The output gets its final name only once the command has ended, so the wait below, which
    // looks for that name, cannot read half of it.
    executable("x-terminal-emulator", "[ \"$1\" = -e ] && \"$2\" > \"$TERMINAL_OUTPUT.part\" 2>&1\n"
                                      "mv \"$TERMINAL_OUTPUT.part\" \"$TERMINAL_OUTPUT\"\n");
    executable("gh", "printf '%s|' \"$@\"; printf '%s\\n' \"$GH_CONFIG_DIR\"\n");

    // A chosen terminal that is no longer installed: the standard one opens instead.
    CommandLineTool::openTerminal(work, {work}, TerminalApp{"gone.desktop"}, {"gh", "auth", "login"});
    const fs::path commandFile = spaceFolderURL(work) / "Terminal.command";
    struct stat info {};
    ASSERT_EQ(::stat(commandFile.c_str(), &info), 0);
    // The mask drops the file type from st_mode. The fake terminal starts this file directly, so
    // it has to be executable.
    EXPECT_EQ(info.st_mode & 07777, 0755u);

    // The terminal may still be running when openTerminal returns, so its result is polled for, up
    // to 15 seconds.
    for (auto waited = 0ms; !fs::exists(output) && waited < 15s; waited += 50ms)
        std::this_thread::sleep_for(50ms);
    const std::string ran = test::readFile(output);
    // Searched for, not compared whole, because `clear` in the command file may write to the same
    // output first.
    EXPECT_NE(ran.find("auth|login|" + (commandLineRootURL() / "work/gh").string() + "\n"), std::string::npos)
        << ran;
}

TEST_F(CommandInstallTest, WithoutATerminalTheMessageSaysWhichToInstall)
{
    const Space work = test::makeSpace("Slack", "Work");
    // The bin folder is empty in this test, so no terminal installed on the machine can be found.
    m_env.setVariable("PATH", m_bin.string());
    m_env.setVariable("TERMINAL", std::nullopt);
    m_env.setVariable("XDG_CURRENT_DESKTOP", "KDE");
    EXPECT_FALSE(CommandLineTool::terminalFor(TerminalApp::standard()));
    try {
        CommandLineTool::openTerminal(work, {work}, TerminalApp::standard());
        FAIL() << "no terminal is installed";
    } catch (const NoTerminalError& error) {
        EXPECT_STREQ(error.what(), "No terminal was found on this computer. Install one, for example with "
                                   "\u201Csudo apt install konsole\u201D, then try again.");
    }
    EXPECT_TRUE(fs::exists(CommandLineTool::scriptURL())) << "the command files are refreshed first";
}

} // namespace
