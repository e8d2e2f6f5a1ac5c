/*
 * Checks how a script is handed to each known terminal, which terminals are listed as installed,
 * and which terminal package is suggested for a desktop. The terminals are small shell scripts
 * that record their arguments in a file under "ran", which the test waits for and compares. The
 * fixture replaces PATH, the data folders and the variables that name a terminal or desktop, so
 * the session running the tests does not decide the result.
 */
#include "platform/TerminalLauncher.h"
#include "GTestSupport.h"
#include "platform/Environment.h"

#include <chrono>
#include <thread>

namespace fs = std::filesystem;
using namespace ovl::platform;
using namespace std::chrono_literals;

namespace {

// Fake terminals: programs on a private PATH that write the arguments they were
// started with, one a line, and desktop entries in private data folders.
class TerminalLauncherTest : public ovl::test::IsolatedTest {
protected:
    // The system folders stay on PATH behind the private one because the fake terminals need mv.
    void SetUp() override
    {
        m_bin = m_env.makeFolder("bin");
        m_env.setVariable("PATH", m_bin.string() + ":/usr/bin:/bin");
        m_env.setVariable("XDG_DATA_DIRS", m_env.makeFolder("share").string());
        m_env.setVariable("TERMINAL", std::nullopt);
        m_env.setVariable("XDG_CURRENT_DESKTOP", std::nullopt);
    }

    // The arguments go to a ".part" file that is then renamed. The rename happens in one step, so
    // a test polling for the final name cannot read a half-written file.
    fs::path recordingTerminal(const std::string& name)
    {
        const fs::path file = m_env.writeFile(
            m_bin / name, "#!/bin/sh\nout=\"" + (m_env.root() / "ran" / name).string() +
                              "\"\nprintf '%s\\n' \"$@\" > \"$out.part\"\nmv \"$out.part\" \"$out\"\n");
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }

    // The values are pasted in as they are, so a line break in exec adds a further key to the
    // entry.
    void installEntry(const fs::path& file, const std::string& name, const std::string& exec,
                      const std::string& categories = "System;TerminalEmulator;")
    {
        m_env.writeFile(file, "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec +
                                  "\nCategories=" + categories + "\n");
    }

    // What the terminal was started with, once it has run.
    std::string argumentsOf(const std::string& name) const
    {
        const fs::path file = m_env.root() / "ran" / name;
        // The sleeps are added up to a limit of 15 seconds. After that a readable text is
        // returned, which shows up in the failed comparison.
        for (auto waited = 0ms; !fs::exists(file) && waited < 15s; waited += 20ms)
            std::this_thread::sleep_for(20ms);
        return fs::exists(file) ? ovl::test::readFile(file) : std::string("(not started)");
    }

    fs::path m_bin;
};

// The script's path holds spaces and an apostrophe and has to arrive as a single argument. The
// fakes write one argument a line, so a path split at its spaces would show as extra lines.
TEST_F(TerminalLauncherTest, EachTerminalRunsTheScriptItsOwnWay)
{
    // The fake terminals do not create this folder; without it their redirection fails and nothing
    // is recorded.
    m_env.makeFolder("ran");
    const fs::path script = m_env.root() / "Bob's Space" / "open me";
    const struct {
        std::string program;
        // What is expected ahead of the script's path. Empty means that the path is the first
        // argument.
        std::string arguments;
    } cases[] = {
        {"gnome-terminal", "--\n"}, {"konsole", "-e\n"},
        {"xfce4-terminal", "-x\n"}, {"kitty", ""},
        {"alacritty", "-e\n"},      {"foot", ""},
        {"wezterm", "start\n--\n"}, {"terminator", "-x\n"},
        {"xterm", "-e\n"},          {"x-terminal-emulator", "-e\n"},
        {"urxvt", "-e\n"},
    };
    for (const auto& c : cases) {
        const fs::path program = recordingTerminal(c.program);
        openInTerminal({c.program, c.program, program}, script);
        EXPECT_EQ(argumentsOf(c.program), c.arguments + script.string() + "\n") << c.program;
    }
    // Tilix splits its command as a shell would.
    const fs::path tilix = recordingTerminal("tilix");
    openInTerminal({"tilix", "Tilix", tilix}, script);
    // The whole command is one quoted argument after -e. The apostrophe closes the quotes, adds an
    // escaped one and opens them again, so Bob's becomes Bob'\''s.
    EXPECT_EQ(argumentsOf("tilix"), "-e\n'" + (m_env.root() / "Bob'\\''s Space/open me").string() + "'\n");
}

TEST_F(TerminalLauncherTest, InstalledTerminalsAreTheStandardOneTheVariablesAndTheDesktopEntries)
{
    EXPECT_TRUE(installedTerminals().empty());

    const fs::path standard = recordingTerminal("x-terminal-emulator");
    const fs::path kitty = recordingTerminal("kitty");
    const fs::path konsole = recordingTerminal("konsole");
    recordingTerminal("gedit");
    m_env.setVariable("TERMINAL", "kitty");
    const fs::path share = ovl::platform::environmentValue("XDG_DATA_DIRS").value();
    installEntry(share / "applications/org.kde.konsole.desktop", "Konsole", "konsole");
    installEntry(share / "applications/kde/yakuake.desktop", "Yakuake", "yakuake"); // not installed
    // Its program is on PATH, so only the missing TerminalEmulator category keeps this entry out.
    installEntry(share / "applications/gedit.desktop", "Text Editor", "gedit", "Utility;");
    installEntry(share / "applications/kitty.desktop", "kitty", "kitty");
    // The user's own entry of the same id hides the system's.
    installEntry(m_env.dataHome() / "applications/kitty.desktop", "Kitty (mine)",
                 kitty.string() + " --single");
    // The line break puts Hidden=true on a line of its own. Konsole is installed, so that key
    // alone keeps this entry from being listed.
    installEntry(share / "applications/hidden.desktop", "Gone", "konsole\nHidden=true");

    // The order counts, as the lists are compared item by item. Kitty is listed twice, once for
    // the variable and once for its entry, under different ids. Its Exec line has an argument, but
    // program is the path alone; Konsole's bare name is resolved through PATH.
    const std::vector<TerminalEmulator> expected = {
        {"terminal", "Standard terminal (x-terminal-emulator)", standard},
        {"$TERMINAL", "kitty ($TERMINAL)", kitty},
        {"kitty.desktop", "Kitty (mine)", kitty},
        {"org.kde.konsole.desktop", "Konsole", konsole},
    };
    const std::vector<TerminalEmulator> found = installedTerminals();
    // This has to stop the test on a mismatch, because the loop below indexes found by the size of
    // expected.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(found[i].id, expected[i].id);
        EXPECT_EQ(found[i].name, expected[i].name);
        EXPECT_EQ(found[i].program, expected[i].program) << found[i].id;
    }
}

// The variable can hold a list separated by colons, as in "ubuntu:GNOME". X-Cinnamon gets xterm,
// the same answer as when no desktop is named.
TEST_F(TerminalLauncherTest, TheSuggestedPackageIsTheDesktopsOwnTerminal)
{
    for (const auto& [desktop, package] :
         std::vector<std::pair<std::optional<std::string>, std::string>>{{"ubuntu:GNOME", "gnome-terminal"},
                                                                         {"KDE", "konsole"},
                                                                         {"XFCE", "xfce4-terminal"},
                                                                         {"X-Cinnamon", "xterm"},
                                                                         {std::nullopt, "xterm"}}) {
        m_env.setVariable("XDG_CURRENT_DESKTOP", desktop);
        EXPECT_EQ(suggestedTerminalPackage(), package) << desktop.value_or("(unset)");
    }
}

} // namespace
