#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "GTestSupport.h"

#include "platform/DesktopEntry.h"
#include "platform/ProgramFiles.h"

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// "Clone with Ombrivel" as the file managers start it, from the files the desktop
// integration installs, with the real program: the New Space sheet opens on the
// chosen app ("Make it yours" is its step after the app is chosen).
class CloneFromFileManagerTest : public test::IsolatedTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(test::runCommand({m_program.string(), "--install-desktop-integration"}).status, 0);
    }

    static bool windowShows(const std::string& title)
    {
        return test::runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^" + title + "$"},
                                std::chrono::seconds(20))
                   .status == 0;
    }

    // A file manager's script runs in the folder it shows, with the chosen names.
    static std::vector<std::string> inFolder(const fs::path& folder, const std::vector<std::string>& command)
    {
        std::vector<std::string> argv{"/bin/sh", "-c", "cd \"$1\" && shift && exec \"$@\"", "sh",
                                      folder.string()};
        argv.insert(argv.end(), command.begin(), command.end());
        return argv;
    }

    const fs::path m_program = platform::programFolder() / "Ombrivel";
    const std::map<std::string, std::string> m_display{{"QT_QPA_PLATFORM", "xcb"}};
};

// Not running yet: the desktop starts the Open With entry's command with an installed
// app's desktop entry, and Ombrivel starts with the sheet on that app.
TEST_F(CloneFromFileManagerTest, TheOpenWithEntryStartsOmbrivelOnTheChosenEntry)
{
    OVL_REQUIRE_DISPLAY();
    const fs::path program = m_env.writeFile("opt/jotter/jotter", "#!/bin/sh\n");
    ::chmod(program.c_str(), 0755);
    const fs::path entry =
        m_env.writeFile(m_env.systemDataFolder() / "applications/org.example.Jotter.desktop",
                        "[Desktop Entry]\nType=Application\nName=Jotter\nExec=" + program.string() + " %U\n");
    const auto openWith =
        platform::DesktopEntry::load(m_env.dataHome() / "applications/com.quillfen.Ombrivel.Clone.desktop");
    ASSERT_TRUE(openWith.has_value());
    std::vector<std::string> command =
        platform::DesktopEntry::execArguments(*openWith->value("Desktop Entry", "Exec"));
    command.push_back(entry.string());

    test::ChildProcess app(command, m_display);
    EXPECT_TRUE(windowShows("Make it yours")) << app.output();
}

// Running already: the Nautilus script, started in the folder shown with the chosen
// name (one that reads like an option), hands the app folder to the running Ombrivel.
TEST_F(CloneFromFileManagerTest, TheScriptHandsAnAppFolderToTheRunningOmbrivel)
{
    OVL_REQUIRE_DISPLAY();
    test::ChildProcess app({m_program.string()}, m_display);
    ASSERT_TRUE(windowShows("All Spaces \u2013 Ombrivel")) << app.output();

    const fs::path folder = m_env.makeFolder("home/Apps");
    test::FixtureBundle chat;
    chat.bundleName = "--Chat";
    chat.write(folder);
    const fs::path script = m_env.dataHome() / "nautilus/scripts/Clone with Ombrivel";
    const auto handed = test::runCommand(inFolder(folder, {script.string(), "--Chat.app"}));
    EXPECT_EQ(handed.status, 0) << handed.output;
    EXPECT_TRUE(windowShows("Make it yours")) << app.output();
    EXPECT_TRUE(app.running()) << app.output();
}

} // namespace
