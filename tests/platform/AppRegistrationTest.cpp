#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "GTestSupport.h"

#include "platform/AppRegistration.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"

#include <thread>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// Names a user can type, each trying to break out of its field.
const std::vector<std::string> kHostileTexts{
    "plain",
    "Work \u00b7 Caf\u00e9",
    "quote \" and back`tick` and $HOME and $(id)",
    "back\\slash and 100% sure",
    "line\nExec=/bin/false",
    " leading blank",
    "tab\there; semi;colon",
};

TEST(DesktopEntryExecTest, ExecArgumentsRoundTripThroughEscaping)
{
    for (const auto& text : kHostileTexts) {
        const std::string value =
            platform::DesktopEntry::execValue({"/opt/" + text + "/OVLLauncher", text}, "%U");
        EXPECT_EQ(value.find('\n'), std::string::npos) << text;
        const auto parsed = platform::DesktopEntry::parse("[Desktop Entry]\nExec=" + value + "\n");
        const auto args = platform::DesktopEntry::execArguments(*parsed.value("Desktop Entry", "Exec"));
        EXPECT_EQ(args, (std::vector<std::string>{"/opt/" + text + "/OVLLauncher", text})) << text;
    }
}

TEST(DesktopEntryExecTest, ParsesGroupsEscapesAndFieldCodes)
{
    const auto file =
        platform::DesktopEntry::parse("# comment\n[Desktop Entry]\nName=A\\sB\\nC\nName=second\n"
                                      "Exec=/usr/bin/app --flag %U %%literal\n[Other]\nName=X\n");
    EXPECT_EQ(file.value("Desktop Entry", "Name"), "A B\nC") << "the first occurrence of a key wins";
    EXPECT_EQ(file.value("Other", "Name"), "X");
    EXPECT_EQ(file.value("Desktop Entry", "Missing"), std::nullopt);
    EXPECT_EQ(platform::DesktopEntry::execArguments(*file.value("Desktop Entry", "Exec")),
              (std::vector<std::string>{"/usr/bin/app", "--flag", "%literal"}));
}

class AppRegistrationTest : public test::IsolatedTest {
protected:
    fs::path makeCopy(const std::string& name, const std::string& id)
    {
        test::FixtureBundle bundle;
        bundle.bundleName = name;
        bundle.bundleID = id;
        bundle.displayName = name;
        bundle.executable = "OVLLauncher";
        bundle.urlSchemes = {"slack", "bad scheme"};
        bundle.iconName = "OmbrivelIcon";
        bundle.iconPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
        bundle.scriptBody = "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../../ran.txt\"\n";
        return bundle.write(m_env.makeFolder("Applications/Ombrivel/" + name + " folder"));
    }
};

TEST_F(AppRegistrationTest, RegisteredCopyIsAValidEntryThatStartsTheCopy)
{
    const std::string name = "Slack \u00b7 $(touch pwned) \"Work\"";
    const fs::path app = makeCopy(name, "com.quillfen.Ombrivel.space.ab12cd34");
    ASSERT_EQ(platform::registerApplication(app), 0);

    const fs::path file = platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.ab12cd34");
    ASSERT_TRUE(fs::exists(file));
    const auto validation = test::runCommand({"desktop-file-validate", file.string()});
    EXPECT_EQ(validation.status, 0) << validation.output;

    const auto entry = *platform::DesktopEntry::load(file);
    EXPECT_EQ(entry.value("Desktop Entry", "Name"), name);
    EXPECT_EQ(entry.value("Desktop Entry", "MimeType"), "x-scheme-handler/slack;")
        << "a scheme with a blank is left out";
    EXPECT_EQ(platform::registeredBundlePath(file), app);
    EXPECT_EQ(entry.value("Desktop Entry", "StartupWMClass"), "com.quillfen.Ombrivel.space.ab12cd34")
        << "the class the runtime library gives the copy's windows";
    const auto icon = entry.value("Desktop Entry", "Icon");
    ASSERT_TRUE(icon.has_value());
    EXPECT_EQ(test::readFile(*icon).substr(1, 3), "PNG");

    // The desktop's own launcher runs exactly the copy's executable with the URL.
    const auto launched = test::runCommand({"gio", "launch", file.string(), "slack://open?team=T1"});
    EXPECT_EQ(launched.status, 0) << launched.output;
    // The copy's shell makes the file before it writes the line: wait for the whole line.
    const fs::path ran = app / "ran.txt";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto written = [&ran] { return fs::exists(ran) && test::readFile(ran).ends_with('\n'); };
    while (!written() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(test::readFile(ran), "slack://open?team=T1\n");
    EXPECT_FALSE(fs::exists(m_env.root() / "pwned"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

    // The generic desktop tools find the entry too, though the copy's path has blanks.
    platform::DefaultHandlers::setHandlerForScheme("slack", "com.quillfen.Ombrivel.space.ab12cd34.desktop");
    const auto handler = test::runCommand({"xdg-mime", "query", "default", "x-scheme-handler/slack"});
    EXPECT_EQ(handler.output, "com.quillfen.Ombrivel.space.ab12cd34.desktop\n");
}

TEST_F(AppRegistrationTest, UnregisterRemovesOnlyTheEntriesNamingThatPath)
{
    const fs::path work = makeCopy("Work", "com.quillfen.Ombrivel.space.11111111");
    const fs::path home = makeCopy("Home", "com.quillfen.Ombrivel.space.22222222");
    ASSERT_EQ(platform::registerApplication(work), 0);
    ASSERT_EQ(platform::registerApplication(home), 0);

    const fs::path icons = m_env.dataHome() / "icons/ombrivel";
    platform::unregisterApplication(work / "." / "");
    EXPECT_FALSE(fs::exists(platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.11111111")));
    EXPECT_TRUE(fs::exists(platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.22222222")));
    EXPECT_FALSE(fs::exists(icons / "com.quillfen.Ombrivel.space.11111111.png"));
    EXPECT_TRUE(fs::exists(icons / "com.quillfen.Ombrivel.space.22222222.png"));
    platform::unregisterApplication(m_env.root() / "never-registered.app");
    EXPECT_TRUE(fs::exists(platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.22222222")));

    // The last copy takes the icon folder with it; an icon put there by anyone else keeps it.
    platform::unregisterApplication(home);
    EXPECT_FALSE(fs::exists(icons));
    ASSERT_EQ(platform::registerApplication(work), 0);
    m_env.writeFile(icons.lexically_relative(m_env.root()) / "other.png", "png");
    platform::unregisterApplication(work);
    EXPECT_TRUE(fs::exists(icons / "other.png"));
}

TEST_F(AppRegistrationTest, BundlesThatCannotBeRegistered)
{
    EXPECT_EQ(platform::registerApplication(m_env.root() / "absent.app"), ENOENT);
    const fs::path sneaky = makeCopy("Sneaky", "../../escape");
    EXPECT_EQ(platform::registerApplication(sneaky), EINVAL);
    EXPECT_FALSE(fs::exists(m_env.dataHome() / "escape.desktop"));
}

} // namespace
