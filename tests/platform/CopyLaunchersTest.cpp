// A registered copy started by each kind of launcher a Linux desktop has: the desktops'
// own (through GLib, as GNOME's and gtk-launch do), the generic mode of xdg-open that
// desktops without a tool of their own fall back to, and menus in the manner of dmenu
// that hand the command line to a shell.

#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "GTestSupport.h"

#include "platform/AppRegistration.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"

namespace fs = std::filesystem;
using namespace ovl;

namespace {

constexpr const char* kCopyID = "com.quillfen.Ombrivel.space.ab12cd34";
constexpr const char* kLink = "slack://open?team=T1";

class CopyLaunchersTest : public test::IsolatedTest {
protected:
    void SetUp() override
    {
        std::string reason;
        if (test::checkDisplay(reason) == test::DisplayCheck::Skip)
            GTEST_SKIP() << reason;
        ASSERT_EQ(test::checkDisplay(reason), test::DisplayCheck::Available) << reason;
        // Nothing tells xdg-open which desktop this is: it takes its generic way.
        for (const char* variable : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
                                     "GNOME_DESKTOP_SESSION_ID", "BROWSER"})
            m_env.setVariable(variable, std::nullopt);

        test::FixtureBundle bundle;
        // A name as Ombrivel gives copies, with blanks, and a user's quote and command.
        bundle.bundleName = "Slack \u00b7 Bob's $(touch pwned)";
        bundle.bundleID = kCopyID;
        bundle.displayName = bundle.bundleName;
        bundle.executable = "OVLLauncher";
        bundle.scriptBody = "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../../ran.txt\"\n";
        m_app = bundle.write(m_env.makeFolder("Applications/Ombrivel"));
        ASSERT_EQ(platform::registerApplication(m_app), 0);
        // As the sign-in link lending makes it the handler of the app's scheme.
        std::string desktopFile(kCopyID);
        desktopFile += ".desktop";
        platform::DefaultHandlers::setHandlerForScheme("slack", desktopFile);
    }

    // What the copy was started with, once it has written it whole.
    std::string argumentsOfTheCopy() const
    {
        const fs::path ran = m_app / "ran.txt";
        test::eventually([&] { return fs::exists(ran) && test::readFile(ran).ends_with('\n'); });
        return fs::exists(ran) ? test::readFile(ran) : "(not started)";
    }

    fs::path m_app;
};

TEST_F(CopyLaunchersTest, EveryLauncherStartsTheCopyWithTheLink)
{
    const fs::path entry = platform::desktopEntryFileFor(kCopyID);
    const std::string exec = platform::DesktopEntry::load(entry)->value("Desktop Entry", "Exec").value_or("");
    std::string commandLine = exec;
    commandLine.erase(commandLine.find(" %U"));

    const std::pair<const char*, std::vector<std::string>> launchers[] = {
        {"gio launch", {"gio", "launch", entry.string(), kLink}},
        {"gtk-launch", {"gtk-launch", std::string(kCopyID) + ".desktop", kLink}},
        {"xdg-open, generic", {"xdg-open", kLink}},
        {"a menu that hands Exec to a shell", {"/bin/sh", "-c", commandLine + " \"$0\"", kLink}},
    };
    std::string linkLine(kLink);
    linkLine += "\n";
    for (const auto& [launcher, command] : launchers) {
        fs::remove(m_app / "ran.txt");
        const auto result = test::runCommand(command);
        EXPECT_EQ(result.status, 0) << launcher << ": " << result.output;
        EXPECT_EQ(argumentsOfTheCopy(), linkLine) << launcher << " with " << exec;
    }
    EXPECT_FALSE(fs::exists(m_env.root() / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));
}

} // namespace
