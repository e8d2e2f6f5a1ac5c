#include "ChildProcess.h"
#include "GTestSupport.h"

#include "platform/DesktopEntry.h"
#include "platform/ProgramFiles.h"

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class DesktopIntegrationTest : public test::IsolatedTest {};

// The run command's set-up step, run for real, as the desktop's own tools see it.
TEST_F(DesktopIntegrationTest, TheDesktopKnowsOmbrivelItsSchemeAndItsBackups)
{
    const fs::path program = platform::programFolder() / "Ombrivel";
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

    // Running it again changes nothing that matters and still succeeds.
    EXPECT_EQ(test::runCommand({program.string(), "--install-desktop-integration"}).status, 0);
}

} // namespace
