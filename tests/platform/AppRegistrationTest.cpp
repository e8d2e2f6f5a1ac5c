/*
 * Takes bundles written to disk through registration and back, checking the desktop entry,
 * launcher and icon that appear and what unregistering removes. The first two tests work on entry
 * text in memory, escaping and parsing it. The fixture tests write a FixtureBundle below the
 * environment's own folders, hand its path to registerApplication, find the entry again by bundle
 * identifier and read it back with DesktopEntry::load. Desktop programs such as
 * desktop-file-validate, xdg-mime and gio run as child processes to judge the result from outside.
 */
#include "ChildProcess.h"
#include "FixtureBundle.h"
#include "GTestSupport.h"

#include "platform/AppRegistration.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"
#include "platform/SchemeDefaults.h"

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
    // Each text serves twice, as a folder in the program's path and as an argument, so both uses
    // must survive the trip through execValue, parse and execArguments.
    for (const auto& text : kHostileTexts) {
        const std::string value =
            platform::DesktopEntry::execValue({"/opt/" + text + "/OVLLauncher", text}, "%U");
        // A raw line feed would end the Exec line, and the rest of the text would be read as a key
        // of its own, which is what "line\nExec=/bin/false" tries.
        EXPECT_EQ(value.find('\n'), std::string::npos) << text;
        const auto parsed = platform::DesktopEntry::parse("[Desktop Entry]\nExec=" + value + "\n");
        const auto args = platform::DesktopEntry::execArguments(*parsed.value("Desktop Entry", "Exec"));
        // The "%U" handed to execValue is missing from the expected list because execArguments
        // drops field codes.
        EXPECT_EQ(args, (std::vector<std::string>{"/opt/" + text + "/OVLLauncher", text})) << text;
    }
}

TEST(DesktopEntryExecTest, ParsesGroupsEscapesAndFieldCodes)
{
    // The doubled backslashes reach the parser as \s and \n, the entry format's escapes for a
    // blank and a line feed, so A\sB\nC reads as "A B", a line feed and "C".
    const auto file =
        platform::DesktopEntry::parse("# comment\n[Desktop Entry]\nName=A\\sB\\nC\nName=second\n"
                                      "Exec=/usr/bin/app --flag %U %%literal\n[Other]\nName=X\n");
    EXPECT_EQ(file.value("Desktop Entry", "Name"), "A B\nC") << "the first occurrence of a key wins";
    EXPECT_EQ(file.value("Other", "Name"), "X");
    EXPECT_EQ(file.value("Desktop Entry", "Missing"), std::nullopt);
    // Four words give three arguments: %U vanishes, while %% stands for one percent sign and turns
    // "%%literal" into "%literal".
    EXPECT_EQ(platform::DesktopEntry::execArguments(*file.value("Desktop Entry", "Exec")),
              (std::vector<std::string>{"/usr/bin/app", "--flag", "%literal"}));
}

class AppRegistrationTest : public test::IsolatedTest {
protected:
    // Writes a bundle marked as a Space's copy and returns its path. The name also goes into the
    // folder, so awkward characters reach both the path and the shown name. The identifier is
    // passed on unchecked, which lets a test supply one that registration must refuse.
    fs::path makeCopy(const std::string& name, const std::string& id)
    {
        test::FixtureBundle bundle;
        bundle.bundleName = name;
        bundle.bundleID = id;
        bundle.displayName = name;
        bundle.executable = "OVLLauncher";
        bundle.urlSchemes = {"slack", "bad scheme"};
        bundle.iconName = "OmbrivelIcon";
        // The length of 8 covers exactly the signature bytes before "pixels"; the rest is no real
        // image data, so tests can only compare bytes.
        bundle.iconPng = std::string("\x89PNG\r\n\x1a\n", 8) + "pixels";
        bundle.scriptBody = "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/../../ran.txt\"\n";
        // This key makes the bundle count as a copy: its entry gets no MimeType although
        // urlSchemes names "slack".
        bundle.extraKeys["OVLSpaceID"] = "AB12CD34-0000-0000-0000-000000000000";
        return bundle.write(m_env.makeFolder("Applications/Ombrivel/" + name + " folder"));
    }
};

TEST_F(AppRegistrationTest, RegisteredCopyIsAValidEntryThatStartsTheCopy)
{
    // The command substitution and the quotes end up in the bundle's path too, so a launcher line
    // that passed the path on unquoted would break or run the command.
    const std::string name = "Slack \u00b7 $(touch pwned) \"Work\"";
    const fs::path app = makeCopy(name, "com.quillfen.Ombrivel.space.ab12cd34");
    ASSERT_EQ(platform::registerApplication(app), 0);

    const fs::path file = platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.ab12cd34");
    ASSERT_TRUE(fs::exists(file));
    const auto validation = test::runCommand({"desktop-file-validate", file.string()});
    EXPECT_EQ(validation.status, 0) << validation.output;

    const auto entry = *platform::DesktopEntry::load(file);
    EXPECT_EQ(entry.value("Desktop Entry", "Name"), name);
    EXPECT_EQ(entry.value("Desktop Entry", "MimeType"), std::nullopt) << "a copy handles no links of its own";
    EXPECT_EQ(platform::registeredBundlePath(file), app);
    EXPECT_EQ(entry.value("Desktop Entry", "StartupWMClass"), "com.quillfen.Ombrivel.space.ab12cd34")
        << "the class the runtime library gives the copy's windows";
    const auto icon = entry.value("Desktop Entry", "Icon");
    ASSERT_TRUE(icon.has_value());
    // Byte 0 of the signature is 0x89, so the letters "PNG" sit at offsets 1 to 3.
    EXPECT_EQ(test::readFile(*icon).substr(1, 3), "PNG");

    // One plain word and the field code: the simplest launchers start it as well as
    // the desktops do (CopyLaunchersTest starts it through each).
    const auto exec = entry.value("Desktop Entry", "Exec").value_or("");
    // The three characters cut off below are the blank and "%U". Asserting the suffix first
    // guarantees that the subtraction cannot wrap below zero.
    ASSERT_TRUE(exec.ends_with(" %U")) << exec;
    const std::string program = exec.substr(0, exec.size() - 3);
    // None of these characters may appear, since they would need quoting in an Exec line or a
    // shell. The bundle's own path contains several of them, so the program named here has to be
    // another path, while registeredBundlePath still answers with the bundle.
    EXPECT_EQ(program.find_first_of(" \t\"'\\$`*?[]~#;&|<>()%"), std::string::npos) << program;
    EXPECT_EQ(platform::DesktopEntry::execArguments(exec), std::vector<std::string>{program});
}

TEST_F(AppRegistrationTest, NamesLoseControlCharactersAndDirectionMarks)
{
    const std::pair<std::string, std::string> cases[] = {
        {"Slack \u00b7 line\nExec=/bin/false", "Slack \u00b7 line Exec=/bin/false"},
        {"Slack \u00b7 Wo\x01rk\x1b[31m\x7f\u0085", "Slack \u00b7 Work[31m "},
        {"Slack \u00b7 \u202Ekrow\u202C\u2066x\u2069\u200E\u200F\u061C", "Slack \u00b7 krowx"},
        {"Slack \u00b7 \U0001F468\u200D\U0001F469 tab\there",
         "Slack \u00b7 \U0001F468\u200D\U0001F469 tab here"},
        {"\u202E\n\x01", "Sample"},
    };
    int n = 0;
    for (const auto& [name, shown] : cases) {
        // The counter is raised here, before the folder name uses it, so the first case gets an
        // identifier ending in 00000001 and the folder "1". Separate identifiers keep one case's
        // entry from replacing another's.
        const std::string id = "com.quillfen.Ombrivel.space.0000000" + std::to_string(++n);
        test::FixtureBundle bundle;
        bundle.bundleName = "Sample";
        bundle.bundleID = id;
        bundle.displayName = name;
        bundle.format = test::FixtureBundle::PlistFormat::Binary;
        const fs::path app = bundle.write(m_env.makeFolder("copies/" + std::to_string(n) + " \u202E folder"));
        ASSERT_EQ(platform::registerApplication(app), 0) << name;

        const fs::path file = platform::desktopEntryFileFor(id);
        const auto validation = test::runCommand({"desktop-file-validate", file.string()});
        EXPECT_EQ(validation.status, 0) << name << "\n" << validation.output;
        const auto entry = *platform::DesktopEntry::load(file);
        EXPECT_EQ(entry.value("Desktop Entry", "Name"), shown) << name;
        EXPECT_EQ(platform::registeredBundlePath(file), app) << "the bundle's path is kept as it is";
    }
}

// What the desktop's own tools answer, under this test's folders.
std::string defaultHandler(const std::string& type)
{
    // The answer is the entry's file name with a line feed, or nothing when the type has no
    // default, so callers compare against the whole text.
    return test::runCommand({"xdg-mime", "query", "default", type}).output;
}
// The report lists the default as well as other registered applications, so callers search it for
// an entry's name instead of comparing it whole.
std::string gioHandlers(const std::string& type)
{
    return test::runCommand({"gio", "mime", type}).output;
}

TEST_F(AppRegistrationTest, ACopyBecomesNoHandlerByMerelyExisting)
{
    // A browser installed for the whole system, as its package leaves it.
    const fs::path system = m_env.systemDataFolder() / "applications";
    // writeFile takes paths relative to the environment's root, hence the conversion of the
    // absolute system folder.
    m_env.writeFile(
        (system / "browser.desktop").lexically_relative(m_env.root()),
        "[Desktop Entry]\nType=Application\nName=Browser\nExec=/bin/true %U\n"
        "MimeType=text/html;x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;\n");
    // The desktop tools look handlers up in the cache this command builds from the entries'
    // MimeType lines; without it the browser would not be found as a handler.
    ASSERT_EQ(test::runCommand({"update-desktop-database", system.string()}).status, 0);

    test::FixtureBundle browserCopy;
    browserCopy.bundleName = "Browser \u00b7 Work";
    browserCopy.bundleID = "com.quillfen.Ombrivel.space.ab12cd34";
    // Three schemes compete with the installed browser, and "browserlogin" is claimed by nobody
    // else. The copy must take neither kind by being registered.
    browserCopy.urlSchemes = {"http", "https", "mailto", "browserlogin"};
    browserCopy.extraKeys["OVLSpaceID"] = "AB12CD34-0000-0000-0000-000000000000";
    const fs::path copy = browserCopy.write(m_env.makeFolder("Applications/Ombrivel"));
    ASSERT_EQ(platform::registerApplication(copy), 0);

    const std::string copyEntry = "com.quillfen.Ombrivel.space.ab12cd34.desktop";
    for (const char* type : {"x-scheme-handler/https", "x-scheme-handler/http", "x-scheme-handler/mailto"}) {
        EXPECT_EQ(defaultHandler(type), "browser.desktop\n") << type;
        const std::string handlers = gioHandlers(type);
        EXPECT_NE(handlers.find("browser.desktop"), std::string::npos) << handlers;
        EXPECT_EQ(handlers.find(copyEntry), std::string::npos) << handlers;
    }
    EXPECT_EQ(defaultHandler("x-scheme-handler/browserlogin"), "");

    // Sent there by the user (the sign-in link lending), the copy takes its links.
    platform::SchemeDefaults::setDefaultApplication(copy, "browserlogin");
    EXPECT_EQ(defaultHandler("x-scheme-handler/browserlogin"), copyEntry + "\n");
    // The curly quotes and the colon match the line in which gio names the default, so an entry
    // that is merely listed further down would not satisfy this.
    EXPECT_NE(gioHandlers("x-scheme-handler/browserlogin")
                  .find("\u201cx-scheme-handler/browserlogin\u201d: " + copyEntry),
              std::string::npos)
        << gioHandlers("x-scheme-handler/browserlogin");
    // Handing over one scheme must not carry along the others that the copy's bundle lists.
    EXPECT_EQ(defaultHandler("x-scheme-handler/https"), "browser.desktop\n");

    // An app that is no Space's copy declares its schemes as it always did.
    test::FixtureBundle app;
    app.bundleID = "com.example.chat";
    app.urlSchemes = {"chat", "bad scheme"};
    ASSERT_EQ(platform::registerApplication(app.write(m_env.makeFolder("Applications"))), 0);
    EXPECT_EQ(platform::DesktopEntry::load(platform::desktopEntryFileFor("com.example.chat"))
                  ->value("Desktop Entry", "MimeType"),
              "x-scheme-handler/chat;")
        << "a scheme with a blank is left out";
}

TEST_F(AppRegistrationTest, UnregisterRemovesOnlyTheEntriesNamingThatPath)
{
    const fs::path work = makeCopy("Work", "com.quillfen.Ombrivel.space.11111111");
    const fs::path home = makeCopy("Home", "com.quillfen.Ombrivel.space.22222222");
    ASSERT_EQ(platform::registerApplication(work), 0);
    ASSERT_EQ(platform::registerApplication(home), 0);

    const fs::path icons = m_env.dataHome() / "icons/ombrivel";
    // Reads the launcher's path out of the entry's Exec line, so it works only while the entry
    // exists; both paths are therefore fetched before anything is unregistered.
    const auto launcherOf = [](const std::string& id) {
        auto entry = platform::DesktopEntry::load(platform::desktopEntryFileFor(id));
        return fs::path(
            platform::DesktopEntry::execArguments(*entry->value("Desktop Entry", "Exec")).front());
    };
    const fs::path workLauncher = launcherOf("com.quillfen.Ombrivel.space.11111111");
    const fs::path homeLauncher = launcherOf("com.quillfen.Ombrivel.space.22222222");
    ASSERT_TRUE(fs::exists(workLauncher));
    // The path is spelled with an extra "." and a trailing separator, so matching it to the entry
    // cannot be a plain comparison of strings.
    platform::unregisterApplication(work / "." / "");
    EXPECT_FALSE(fs::exists(workLauncher));
    EXPECT_TRUE(fs::exists(homeLauncher));
    EXPECT_FALSE(fs::exists(platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.11111111")));
    EXPECT_TRUE(fs::exists(platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.22222222")));
    EXPECT_FALSE(fs::exists(icons / "com.quillfen.Ombrivel.space.11111111.png"));
    EXPECT_TRUE(fs::exists(icons / "com.quillfen.Ombrivel.space.22222222.png"));
    // A path that no entry names must leave the remaining registration untouched.
    platform::unregisterApplication(m_env.root() / "never-registered.app");
    EXPECT_TRUE(fs::exists(platform::desktopEntryFileFor("com.quillfen.Ombrivel.space.22222222")));

    // The last copy takes the icon folder with it; an icon put there by anyone else keeps it.
    platform::unregisterApplication(home);
    EXPECT_FALSE(fs::exists(icons));
    EXPECT_FALSE(fs::exists(homeLauncher.parent_path())) << "the last copy takes the launchers' folder too";
    // Registering again brings the icon folder back, this time to be shared with a file that
    // registration did not write.
    ASSERT_EQ(platform::registerApplication(work), 0);
    m_env.writeFile(icons.lexically_relative(m_env.root()) / "other.png", "png");
    platform::unregisterApplication(work);
    EXPECT_TRUE(fs::exists(icons / "other.png"));
}

TEST_F(AppRegistrationTest, TheDesktopDatabaseFollowsARegistrationAndIsWrittenWhenAnUnregistrationReturns)
{
    if (test::runCommand({"sh", "-c", "command -v update-desktop-database"}).status != 0)
        GTEST_SKIP() << "update-desktop-database is not installed";
    const fs::path cache = m_env.dataHome() / "applications/mimeinfo.cache";
    const fs::path work = makeCopy("Work", "com.quillfen.Ombrivel.space.33333333");
    // Registering does not wait for the database, which follows in the background.
    ASSERT_EQ(platform::registerApplication(work), 0);
    EXPECT_TRUE(test::eventually([&] { return fs::exists(cache); }));

    // Unregistering returns once a run that began after the entry went has ended.
    fs::remove(cache);
    // The cache was removed just before, so finding it afterwards shows that a new run wrote it
    // and not that an old file was left over.
    platform::unregisterApplication(work);
    EXPECT_TRUE(fs::exists(cache));
    // update-desktop-database writes to a temporary file beginning with this name and then renames
    // it, so such a file means that a run has not finished.
    for (const auto& entry : fs::directory_iterator(cache.parent_path()))
        EXPECT_FALSE(entry.path().filename().string().starts_with(".mimeinfo.cache"))
            << "a run still writing: " << entry.path();
}

TEST_F(AppRegistrationTest, BundlesThatCannotBeRegistered)
{
    // Failures come back as errno values and not as exceptions, with 0 for success.
    EXPECT_EQ(platform::registerApplication(m_env.root() / "absent.app"), ENOENT);
    // The identifier becomes part of the entry's file name, so one holding ".." and separators
    // could point outside the applications folder and is answered with EINVAL.
    const fs::path sneaky = makeCopy("Sneaky", "../../escape");
    EXPECT_EQ(platform::registerApplication(sneaky), EINVAL);
    EXPECT_FALSE(fs::exists(m_env.dataHome() / "escape.desktop"));
}

} // namespace
