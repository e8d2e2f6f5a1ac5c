#include "ChildProcess.h"
#include "GTestSupport.h"

#include "platform/ProgramFiles.h"

#include <thread>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class MainWindowLaunchTest : public test::IsolatedTest {};

TEST_F(MainWindowLaunchTest, ProgramOpensItsMainWindow)
{
    OVL_REQUIRE_DISPLAY();
    const fs::path program = platform::programFolder() / "Ombrivel";
    ASSERT_TRUE(fs::exists(program)) << program;
    test::ChildProcess app({program.string()}, {{"QT_QPA_PLATFORM", "xcb"}});

    auto found =
        test::runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "\u2013 Ombrivel$"},
                         std::chrono::seconds(20));
    EXPECT_EQ(found.status, 0) << "no visible main window; app said: " << app.output();
    EXPECT_TRUE(app.running()) << app.output();

    // Starting it again opens no second window: the running one is asked instead.
    auto second = test::runCommand({program.string()}, std::chrono::seconds(20));
    EXPECT_EQ(second.status, 0) << second.output;
    auto windows = test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "\u2013 Ombrivel$"});
    EXPECT_EQ(std::count(windows.output.begin(), windows.output.end(), '\n'), 1) << windows.output;
    EXPECT_TRUE(app.running());
}

} // namespace
