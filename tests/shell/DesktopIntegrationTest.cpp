#include "ChildProcess.h"
#include "GTestSupport.h"

#include "platform/DesktopEntry.h"
#include "platform/ProgramFiles.h"

#include <cstdlib>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class DesktopIntegrationTest : public test::IsolatedTest {
protected:
    // The file manager of this system, which opens folders.
    void installFileManager()
    {
        m_env.writeFile(
            m_env.systemDataFolder() / "applications/files.desktop",
            "[Desktop Entry]\nType=Application\nName=Files\nExec=true %U\nMimeType=inode/directory;\n");
        ASSERT_EQ(test::runCommand(
                      {"update-desktop-database", (m_env.systemDataFolder() / "applications").string()})
                      .status,
                  0);
    }
};

// The run command's set-up step, run for real, as the desktop's own tools see it.
TEST_F(DesktopIntegrationTest, TheDesktopKnowsOmbrivelItsSchemeAndItsBackups)
{
    const fs::path program = platform::programFolder() / "Ombrivel";
    ASSERT_NO_FATAL_FAILURE(installFileManager());
    const auto installed = test::runCommand({program.string(), "--install-desktop-integration"});
    ASSERT_EQ(installed.status, 0) << installed.output;

    const fs::path entry = m_env.dataHome() / "applications/com.quillfen.Ombrivel.desktop";
    const auto valid = test::runCommand({"desktop-file-validate", entry.string()});
    EXPECT_EQ(valid.status, 0) << valid.output;
    const auto parsed = platform::DesktopEntry::load(entry);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(platform::DesktopEntry::execArguments(*parsed->value("Desktop Entry", "Exec")),
              std::vector<std::string>{program.string()});
    EXPECT_EQ(parsed->value("Desktop Action lock-spaces", "Name"), std::optional<std::string>("Lock Spaces"));
    EXPECT_EQ(platform::DesktopEntry::execArguments(*parsed->value("Desktop Action lock-spaces", "Exec")),
              (std::vector<std::string>{program.string(), "ombrivel://lock"}));

    const auto handler = test::runCommand({"xdg-mime", "query", "default", "x-scheme-handler/ombrivel"});
    EXPECT_EQ(handler.output, "com.quillfen.Ombrivel.desktop\n");

    const fs::path backup = m_env.writeFile("Work.ombrix", std::string("PK\x03\x04", 4) + "zip");
    const auto type = test::runCommand({"gio", "info", "-a", "standard::content-type", backup.string()});
    EXPECT_NE(type.output.find("application/x-ombrix"), std::string::npos) << type.output;

    // A call to Ombrivel's bus name starts it without a window.
    const auto busService =
        platform::DesktopEntry::load(m_env.dataHome() / "dbus-1/services/com.quillfen.Ombrivel.service");
    ASSERT_TRUE(busService.has_value());
    EXPECT_EQ(busService->value("D-BUS Service", "Name"),
              std::optional<std::string>("com.quillfen.Ombrivel"));
    EXPECT_EQ(platform::DesktopEntry::execArguments(*busService->value("D-BUS Service", "Exec")),
              (std::vector<std::string>{program.string(), "--background"}));

    // "Clone with Ombrivel" where each file manager looks for it: Open With (a hidden
    // entry), Dolphin's service menus, the scripts of Nautilus and Nemo; each runs the
    // program with the chosen files after the clone option.
    const std::vector<std::string> clone{program.string(), "--clone"};
    const fs::path openWith = m_env.dataHome() / "applications/com.quillfen.Ombrivel.Clone.desktop";
    const auto validOpenWith = test::runCommand({"desktop-file-validate", openWith.string()});
    EXPECT_EQ(validOpenWith.status, 0) << validOpenWith.output;
    const auto openWithEntry = platform::DesktopEntry::load(openWith);
    ASSERT_TRUE(openWithEntry.has_value());
    EXPECT_EQ(openWithEntry->value("Desktop Entry", "MimeType"),
              std::optional<std::string>("application/x-desktop;inode/directory;"));
    EXPECT_EQ(openWithEntry->booleanValue("Desktop Entry", "NoDisplay"), std::optional<bool>(true));
    EXPECT_EQ(platform::DesktopEntry::execArguments(*openWithEntry->value("Desktop Entry", "Exec")), clone);
    const fs::path serviceMenu = m_env.dataHome() / "kio/servicemenus/com.quillfen.Ombrivel.Clone.desktop";
    const auto menu = platform::DesktopEntry::load(serviceMenu);
    ASSERT_TRUE(menu.has_value());
    EXPECT_EQ(menu->value("Desktop Entry", "MimeType"), openWithEntry->value("Desktop Entry", "MimeType"));
    EXPECT_EQ(menu->value("Desktop Entry", "Actions"), std::optional<std::string>("clone;"));
    EXPECT_EQ(menu->value("Desktop Action clone", "Name"), std::optional<std::string>("Clone with Ombrivel"));
    EXPECT_EQ(platform::DesktopEntry::execArguments(*menu->value("Desktop Action clone", "Exec")), clone);
    for (const fs::path& executable : {serviceMenu, m_env.dataHome() / "nautilus/scripts/Clone with Ombrivel",
                                       m_env.dataHome() / "nemo/scripts/Clone with Ombrivel"})
        EXPECT_NE(fs::status(executable).permissions() & fs::perms::owner_exec, fs::perms::none)
            << executable;
    // Offered for folders, the entry does not take their opening from the file manager.
    const auto folders = test::runCommand({"gio", "mime", "inode/directory"});
    EXPECT_NE(folders.output.find("Default application for \u201cinode/directory\u201d: files.desktop"),
              std::string::npos)
        << folders.output;

    // Running it again changes nothing that matters and still succeeds.
    EXPECT_EQ(test::runCommand({program.string(), "--install-desktop-integration"}).status, 0);
    EXPECT_NE(test::runCommand({"gio", "mime", "inode/directory"}).output.find("files.desktop\n"),
              std::string::npos);
}

// Installed as a package, Ombrivel's entry, bus file and file type are the system's:
// the set-up writes only what is the user's (the file managers' actions), takes away
// the copies an earlier start from a build folder wrote, which would hide the
// system's, and leaves the links' default to the system's entry.
TEST_F(DesktopIntegrationTest, WhatTheSystemHasIsNotWrittenForTheUser)
{
    const fs::path program = platform::programFolder() / "Ombrivel";
    ASSERT_EQ(test::runCommand({program.string(), "--install-desktop-integration"}).status, 0);
    const fs::path userEntry = m_env.dataHome() / "applications/com.quillfen.Ombrivel.desktop";
    ASSERT_TRUE(fs::exists(userEntry));

    const fs::path system = m_env.systemDataFolder();
    const std::string installed = "/usr/bin/Ombrivel";
    m_env.writeFile(system / "applications/com.quillfen.Ombrivel.desktop",
                    "[Desktop Entry]\nType=Application\nName=Ombrivel\nExec=" + installed +
                        " %U\nMimeType=x-scheme-handler/ombrivel;application/x-ombrix;\n");
    m_env.writeFile(system / "dbus-1/services/com.quillfen.Ombrivel.service",
                    "[D-BUS Service]\nName=com.quillfen.Ombrivel\nExec=" + installed + " --background\n");
    m_env.writeFile(system / "mime/packages/com.quillfen.Ombrivel.xml",
                    test::readFile(m_env.dataHome() / "mime/packages/ombrivel.xml"));
    ASSERT_EQ(test::runCommand({"update-desktop-database", (system / "applications").string()}).status, 0);
    ASSERT_EQ(test::runCommand({"update-mime-database", (system / "mime").string()}).status, 0);
    // The user's own lines stay as they are.
    m_env.writeFile(m_env.configHome() / "mimeapps.list",
                    "[Default Applications]\nx-scheme-handler/ombrivel=com.quillfen.Ombrivel.desktop;\n"
                    "text/plain=gedit.desktop;\n");

    const auto again = test::runCommand({program.string(), "--install-desktop-integration"});
    ASSERT_EQ(again.status, 0) << again.output;
    for (const char* file : {"applications/com.quillfen.Ombrivel.desktop",
                             "dbus-1/services/com.quillfen.Ombrivel.service", "mime/packages/ombrivel.xml"})
        EXPECT_FALSE(fs::exists(m_env.dataHome() / file)) << file;
    EXPECT_TRUE(fs::exists(m_env.dataHome() / "nautilus/scripts/Clone with Ombrivel"));
    // The desktop finds the system's entry for the links and the system's file type.
    const auto handler = test::runCommand({"xdg-mime", "query", "default", "x-scheme-handler/ombrivel"});
    EXPECT_EQ(handler.output, "com.quillfen.Ombrivel.desktop\n");
    const fs::path backup = m_env.writeFile("Work.ombrix", std::string("PK\x03\x04", 4) + "zip");
    const auto type = test::runCommand({"gio", "info", "-a", "standard::content-type", backup.string()});
    EXPECT_NE(type.output.find("application/x-ombrix"), std::string::npos) << type.output;
    EXPECT_NE(test::readFile(m_env.configHome() / "mimeapps.list").find("text/plain=gedit.desktop;"),
              std::string::npos);
}

// libgio is opened only when the desktop's default application for a type is asked
// for; where it cannot be, the set-up goes on without keeping the desktop's choice.
TEST_F(DesktopIntegrationTest, TheSetUpSucceedsWhereLibgioCannotBeOpened)
{
    const fs::path program = platform::programFolder() / "Ombrivel";
    ASSERT_NO_FATAL_FAILURE(installFileManager());
    // Found first by the loader, and no library: a program that linked libgio would
    // not start at all.
    const fs::path broken = m_env.writeFile("broken-libraries/libgio-2.0.so.0", "not a library");
    const char* libraries = std::getenv("LD_LIBRARY_PATH");
    const std::string path = broken.parent_path().string() + (libraries ? std::string(":") + libraries : "");

    const auto installed = test::runCommand(
        {"env", "LD_LIBRARY_PATH=" + path, program.string(), "--install-desktop-integration"});
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_TRUE(fs::exists(m_env.dataHome() / "applications/com.quillfen.Ombrivel.Clone.desktop"));
    const fs::path userList = m_env.configHome() / "mimeapps.list";
    EXPECT_EQ(test::readFile(userList).find("inode/directory"), std::string::npos)
        << test::readFile(userList);

    // Where it opens, the same set-up keeps the file manager's choice.
    ASSERT_EQ(test::runCommand({program.string(), "--install-desktop-integration"}).status, 0);
    EXPECT_NE(test::readFile(userList).find("inode/directory=files.desktop;"), std::string::npos)
        << test::readFile(userList);
}

} // namespace
