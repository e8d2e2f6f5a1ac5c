/*
 * Tests default handlers, desktop entries and the login item on real files, with the desktop's own
 * tools as a second opinion. SetUp turns the XDG search paths to the test's folder, and installApp
 * puts entries there for DefaultHandlers to find. What DefaultHandlers writes to mimeapps.list is
 * read back through it, through xdg-mime or as plain text. What Autostart writes is validated and
 * then started with gio.
 */
#include "ChildProcess.h"
#include "GTestSupport.h"
#include "platform/Autostart.h"
#include "platform/DefaultHandlers.h"
#include "platform/DesktopEntry.h"
#include "platform/FileError.h"

#include <fstream>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>

using namespace ovl::platform;
using ovl::test::readFile;
using ovl::test::runCommand;

namespace {

class DesktopIntegrationTest : public ovl::test::IsolatedTest {
protected:
    void SetUp() override
    {
        // Only the test's own folders count, never the machine's applications.
        m_env.setVariable("XDG_DATA_DIRS", (m_env.root() / "system-share").string());
        // Like the data folder above, this one stays empty unless a test writes into it.
        m_env.setVariable("XDG_CONFIG_DIRS", (m_env.root() / "system-config").string());
        // Without a desktop name no desktop-specific list is read; the test of the reading order
        // sets one itself.
        m_env.setVariable("XDG_CURRENT_DESKTOP", std::nullopt);
    }

    // The id may contain a folder, as in "vendor/sub.desktop", so the parents are created from the
    // finished path. Without a folder argument the entry goes to the user's own applications.
    std::filesystem::path installApp(const std::string& id, const std::filesystem::path& folder = {})
    {
        auto base = folder.empty() ? m_env.dataHome() / "applications" : folder;
        auto file = base / id;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << "[Desktop Entry]\nType=Application\nName=" << id << "\nExec=true %u\n";
        return file;
    }

    std::string queryWithSystemTool(const std::string& scheme)
    {
        // The desktop keeps scheme handlers as MIME types, so "chat" is asked for as
        // x-scheme-handler/chat.
        auto result = runCommand({"xdg-mime", "query", "default", "x-scheme-handler/" + scheme});
        EXPECT_EQ(result.status, 0) << result.output;
        auto text = result.output;
        // The tool ends its answer with a line break, which would spoil the comparison with a bare
        // id.
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    }
};

} // namespace

TEST_F(DesktopIntegrationTest, SettingAndGivingBackAHandlerIsWhatTheDesktopSees)
{
    // Both entries must exist before they are made handlers, since handlerForScheme passes over
    // ids that are not installed.
    installApp("org.example.Mail.desktop");
    installApp("com.quillfen.Ombrivel.space.1a2b3c4d.desktop");
    DefaultHandlers::setHandlerForScheme("examplemail", "org.example.Mail.desktop");
    const auto previous = DefaultHandlers::handlerForScheme("examplemail");
    // This has to stop the test on failure, because previous is dereferenced further down.
    ASSERT_EQ(previous, "org.example.Mail.desktop");
    EXPECT_EQ(queryWithSystemTool("examplemail"), "org.example.Mail.desktop");

    DefaultHandlers::setHandlerForScheme("examplemail", "com.quillfen.Ombrivel.space.1a2b3c4d.desktop");
    EXPECT_EQ(queryWithSystemTool("examplemail"), "com.quillfen.Ombrivel.space.1a2b3c4d.desktop");
    // Schemes are compared without regard to case, so this spelling finds the line written for
    // "examplemail".
    EXPECT_EQ(DefaultHandlers::handlerForScheme("ExampleMail"),
              "com.quillfen.Ombrivel.space.1a2b3c4d.desktop");

    DefaultHandlers::setHandlerForScheme("examplemail", *previous);
    EXPECT_EQ(queryWithSystemTool("examplemail"), "org.example.Mail.desktop");
}

TEST_F(DesktopIntegrationTest, ChangingOneHandlerKeepsEveryOtherLineOfTheList)
{
    installApp("new.desktop");
    // The list names the chat scheme twice, once in mixed case, and has comments, blank lines and
    // groups on both sides, all of which a careless rewrite could lose.
    const std::string before = "# kept by the user\n"
                               "[Added Associations]\n"
                               "text/plain=editor.desktop;\n"
                               "\n"
                               "[Default Applications]\n"
                               "text/html=browser.desktop;\n"
                               "X-Scheme-Handler/Chat=old.desktop;\n"
                               "x-scheme-handler/chat=older.desktop;\n"
                               "x-scheme-handler/other=other.desktop;\n"
                               "\n"
                               "[Removed Associations]\n"
                               "image/png=viewer.desktop;\n";
    m_env.writeFile("home/.config/mimeapps.list", before);
    ::chmod(DefaultHandlers::userListFile().c_str(), 0640);

    DefaultHandlers::setHandlerForScheme("chat", "new.desktop");
    DefaultHandlers::setHandlerForScheme("added", "new.desktop");

    // Both chat lines become one, at the place of the first. The new scheme goes to the end of its
    // group, before the blank line, and not to the end of the file, where it would belong to
    // Removed Associations.
    EXPECT_EQ(readFile(DefaultHandlers::userListFile()), "# kept by the user\n"
                                                         "[Added Associations]\n"
                                                         "text/plain=editor.desktop;\n"
                                                         "\n"
                                                         "[Default Applications]\n"
                                                         "text/html=browser.desktop;\n"
                                                         "x-scheme-handler/chat=new.desktop;\n"
                                                         "x-scheme-handler/other=other.desktop;\n"
                                                         "x-scheme-handler/added=new.desktop;\n"
                                                         "\n"
                                                         "[Removed Associations]\n"
                                                         "image/png=viewer.desktop;\n");
    struct stat info {};
    ::stat(DefaultHandlers::userListFile().c_str(), &info);
    // 0640 is kept from the file before; a replacement with a mode of its own would show here.
    EXPECT_EQ(info.st_mode & 0777, 0640u);

    // A list without the group gains it; a missing list and folder are created.
    std::filesystem::remove_all(m_env.configHome());
    // The config folder is gone at this point, so folder, file and group all have to be made by
    // this one call.
    DefaultHandlers::setHandlerForScheme("chat", "new.desktop");
    EXPECT_EQ(readFile(DefaultHandlers::userListFile()),
              "[Default Applications]\nx-scheme-handler/chat=new.desktop;\n");
}

TEST_F(DesktopIntegrationTest, TextsThatCouldBreakTheListAreRefused)
{
    // A scheme starts with a letter and has no blank or colon. A line break would add a second
    // line to the list, and "=" would end the key too early.
    for (const char* scheme : {"", "1abc", "a b", "mail\nx-scheme-handler/http", "a=b", "mailto:"}) {
        EXPECT_THROW(DefaultHandlers::setHandlerForScheme(scheme, "app.desktop"), std::invalid_argument)
            << scheme;
        // Asking for a malformed scheme gives no handler instead of throwing, unlike setting one.
        EXPECT_FALSE(DefaultHandlers::handlerForScheme(scheme)) << scheme;
    }
    // An id needs a name before ".desktop" and must not be a path. A semicolon would split it into
    // two entries of the list.
    for (const char* id :
         {"", "app", ".desktop", "../app.desktop", "a;b.desktop", "a\n.desktop", "a=b.desktop"})
        EXPECT_THROW(DefaultHandlers::setHandlerForScheme("chat", id), std::invalid_argument) << id;
    // The refusal comes before any writing: not even an empty list is left behind.
    EXPECT_FALSE(std::filesystem::exists(DefaultHandlers::userListFile()));
    // After the first letter, digits, dots, plus and minus signs are allowed.
    for (const char* scheme : {"chat", "x-my.app+v2"})
        EXPECT_TRUE(DefaultHandlers::isValidScheme(scheme)) << scheme;
}

TEST_F(DesktopIntegrationTest, AListThatCannotBeReadIsNeverReplaced)
{
    // A folder in the place of the list exists but cannot be read as a file, even by a privileged
    // user, whom file modes would not stop.
    std::filesystem::create_directories(DefaultHandlers::userListFile()); // reading it fails
    // A list that cannot be read must not be treated like a missing one, or the user's other
    // handlers would be lost in the write.
    EXPECT_THROW(DefaultHandlers::setHandlerForScheme("chat", "new.desktop"), FileError);
    EXPECT_TRUE(std::filesystem::is_directory(DefaultHandlers::userListFile()));
}

TEST_F(DesktopIntegrationTest, TheHandlerIsTheFirstInstalledEntryInTheOrderTheDesktopReads)
{
    installApp("present.desktop");
    // An entry in a subfolder has an id with a dash for the slash: vendor/sub.desktop is known as
    // vendor-sub.desktop.
    installApp("vendor/sub.desktop", m_env.root() / "system-share/applications");
    installApp("shadowed.desktop");
    m_env.writeFile("home/.config/mimeapps.list", "[Default Applications]\n"
                                                  "x-scheme-handler/a=missing.desktop;present.desktop;\n"
                                                  "x-scheme-handler/c=missing.desktop;\n");
    m_env.writeFile("system-config/mimeapps.list", "[Default Applications]\n"
                                                   "x-scheme-handler/a=shadowed.desktop;\n"
                                                   "x-scheme-handler/b=vendor-sub.desktop;\n");
    // For "a" the user's list comes before the system's; its first id is not installed, so the
    // second one wins and shadowed.desktop is not reached. For "b" the user's list has no line and
    // the system's decides. For "c" the only id is not installed, which leaves no handler.
    EXPECT_EQ(DefaultHandlers::handlerForScheme("a"), "present.desktop");
    EXPECT_EQ(DefaultHandlers::handlerForScheme("b"), "vendor-sub.desktop");
    EXPECT_EQ(DefaultHandlers::handlerForScheme("c"), std::nullopt);
    EXPECT_EQ(DefaultHandlers::findDesktopEntry("vendor-sub.desktop"),
              m_env.root() / "system-share/applications/vendor/sub.desktop");
    // The file does exist one folder up from a subfolder, but an id that climbs out with ".." is
    // not looked up.
    EXPECT_EQ(DefaultHandlers::findDesktopEntry("../present.desktop"), std::nullopt);

    // The current desktop's own list comes first, and a change must reach it.
    m_env.setVariable("XDG_CURRENT_DESKTOP", "Test:Other");
    // The file name comes from the first name in the variable, in lower case: "Test:Other" leads
    // to test-mimeapps.list.
    m_env.writeFile("home/.config/test-mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/a=shadowed.desktop;\n");
    EXPECT_EQ(DefaultHandlers::handlerForScheme("a"), "shadowed.desktop");
    // A change made only in the general list would stay hidden behind the line just written, and
    // the next check would still see shadowed.desktop.
    DefaultHandlers::setHandlerForScheme("a", "present.desktop");
    EXPECT_EQ(DefaultHandlers::handlerForScheme("a"), "present.desktop");
}

TEST_F(DesktopIntegrationTest, ValuesSurviveEscapingAsTheDesktopReadsThem)
{
    // Only the round trip counts here. A leading blank and a line break need escapes, since plain
    // ones would be trimmed or would end the line.
    for (const std::string value :
         {"plain", " leading blank", "back\\slash", "two\nlines", "tab\there", "semi;colon"})
        EXPECT_EQ(DesktopEntry::unescapeValue(DesktopEntry::escapeValue(value)), value);
    // "\s" stands for a blank, the first of two equal keys wins, and Name[de] is a key apart from
    // Name. "yes" is not a boolean in this format, so it yields nothing rather than false.
    auto entry = DesktopEntry::parse(
        "[Desktop Entry]\nName=A\\sB\nName[de]=X\nName=Second\nHidden=yes\n[Other]\nName=C");
    EXPECT_EQ(entry.value("Desktop Entry", "Name"), "A B");
    EXPECT_EQ(entry.value("Other", "Name"), "C");
    EXPECT_EQ(entry.booleanValue("Desktop Entry", "Hidden"), std::nullopt);
}

TEST_F(DesktopIntegrationTest, TheLoginItemStartsThisProgramWithItsArgumentWhateverThePathHolds)
{
    // A program path with the characters that mean something in an Exec line. ("%"
    // is doubled as field codes require; GLib looks for the program before it
    // expands them, so it is checked on the text alone below.)
    auto program = m_env.writeFile("bin/Om brivel \"q\" $HOME `x` \\ it's/Ombrivel",
                                   "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > \"$REPORT\"\n");
    ::chmod(program.c_str(), 0755);
    // The script writes its own path and then its arguments to this file, one per line. The file's
    // name travels in the environment, which keeps it out of the Exec line under test.
    auto report = m_env.root() / "started.txt";
    m_env.setVariable("REPORT", report.string());

    EXPECT_EQ(Autostart::status(program), Autostart::Status::NotRegistered);
    Autostart::enable(program);
    EXPECT_EQ(Autostart::entryFile(), m_env.configHome() / "autostart/com.quillfen.Ombrivel.desktop");
    EXPECT_EQ(Autostart::status(program), Autostart::Status::Enabled);

    // The validator judges the quoting independently of the code that wrote it.
    auto check = runCommand({"desktop-file-validate", Autostart::entryFile().string()});
    EXPECT_EQ(check.status, 0) << check.output;
    auto launched = runCommand({"gio", "launch", Autostart::entryFile().string()});
    ASSERT_EQ(launched.status, 0) << launched.output;
    const std::string expected = program.string() + "\n--login-item\n";
    const auto reported = [&] { return std::filesystem::exists(report) ? readFile(report) : std::string(); };
    // gio may return before the script has written, so this waits up to 250 times 20 ms, or five
    // seconds. It compares the whole text because the file can exist before it is complete.
    for (int i = 0; i < 250 && reported() != expected; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(reported(), expected);

    // A percent sign is doubled even though nothing else in this path needs quotes.
    EXPECT_EQ(DesktopEntry::execValue({"/opt/100%/Ombrivel", "--login-item"}),
              "/opt/100%%/Ombrivel --login-item");

    // The entry file is still there but names another path, which is told apart from having no
    // entry at all.
    EXPECT_EQ(Autostart::status(m_env.root() / "elsewhere/Ombrivel"), Autostart::Status::Disabled)
        << "an entry that starts another program is not this one's login item";
    Autostart::disable();
    EXPECT_EQ(Autostart::status(program), Autostart::Status::NotRegistered);
    // Disabling with no entry left is allowed, so callers need not ask for the status first.
    EXPECT_NO_THROW(Autostart::disable());
}

TEST_F(DesktopIntegrationTest, ALoginItemTheUserSwitchedOffIsNotEnabled)
{
    // No test creates this program: enabling and asking for the status work from the path alone.
    const std::filesystem::path program = "/opt/ombrivel/bin/Ombrivel";
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        Autostart::enable(program);
        // As the desktop's settings write it: the key set in place.
        std::string text = readFile(Autostart::entryFile());
        // 30 is the length of the text searched for. If enable stopped writing that key, find
        // would return npos and replace would throw, so the test could not pass by accident.
        text.replace(text.find("X-GNOME-Autostart-enabled=true"), 30, off);
        // The stream is a temporary and closes at the end of the statement, so the status below
        // reads the finished file.
        std::ofstream(Autostart::entryFile()) << text;
        EXPECT_EQ(Autostart::status(program), Autostart::Status::SwitchedOff) << off;
        // Enabling again must undo either way of switching off, not merely notice that an entry
        // exists.
        Autostart::enable(program);
        EXPECT_EQ(Autostart::status(program), Autostart::Status::Enabled) << off;
    }
}
