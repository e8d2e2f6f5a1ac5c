#include "ChildProcess.h"
#include "GTestSupport.h"
#include "SampleSpaces.h"

#include "platform/ProgramFiles.h"
#include "state/Registry.h"
#include "ui/pages/AutomationPageModel.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class ForwardedUrlTest : public test::IsolatedTest {
protected:
    Registry stored() const { return decodeRegistry(test::readFile(registryFile())); }

    // Polls the registry file until `holds` is true of it, for up to thirty seconds (the machine may be
    // busy).
    bool waitForRegistry(const std::function<bool(const Registry&)>& holds) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            if (holds(stored()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
};

// A second start, by the program itself and by the desktop's URL opener, hands its
// command to the running Ombrivel, which acts on the registry and stays alone.
TEST_F(ForwardedUrlTest, CommandsReachTheRunningOmbrivel)
{
    OVL_REQUIRE_DISPLAY();
    const fs::path program = platform::programFolder() / "Ombrivel";
    Registry registry;
    registry.spaces = {test::sampleSpace("Work"), test::sampleSpace("Home"),
                       test::sampleSpace("Jo's \"Desk\"")};
    m_env.writeFile(registryFile(), encodeRegistry(registry));

    test::ChildProcess app({program.string()}, {{"QT_QPA_PLATFORM", "xcb"}});
    const auto found =
        test::runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "\u2013 Ombrivel$"},
                         std::chrono::seconds(20));
    ASSERT_EQ(found.status, 0) << app.output();

    const auto muted = test::runCommand({program.string(), "ombrivel://mute/work?minutes=30"});
    EXPECT_EQ(muted.status, 0) << muted.output;
    EXPECT_TRUE(waitForRegistry([](const Registry& r) { return r.spaces[0].mutedUntil.has_value(); }))
        << app.output();
    EXPECT_FALSE(stored().spaces[1].mutedUntil);

    ASSERT_EQ(test::runCommand({program.string(), "--install-desktop-integration"}).status, 0);
    const auto opened = test::runCommand({"xdg-open", "ombrivel://unmute/Work"});
    EXPECT_EQ(opened.status, 0) << opened.output;
    EXPECT_TRUE(waitForRegistry([](const Registry& r) { return !r.spaces[0].mutedUntil.has_value(); }))
        << app.output();

    // The Automation page's bus call, pasted into a shell, reaches it too, quotes and all.
    const auto called = test::runCommand(
        {"/bin/sh", "-c",
         automation_page::busCall("ombrivel://mute/Jo's \"Desk\"?minutes=30").toStdString()});
    EXPECT_EQ(called.status, 0) << called.output;
    EXPECT_TRUE(waitForRegistry([](const Registry& r) { return r.spaces[2].mutedUntil.has_value(); }))
        << app.output();

    // A Space nobody has changes nothing; the running one is still the only one.
    EXPECT_EQ(test::runCommand({program.string(), "ombrivel://mute/Nobody"}).status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(stored().spaces[0].mutedUntil);
    EXPECT_FALSE(stored().spaces[1].mutedUntil);
    EXPECT_TRUE(app.running()) << app.output();

    // The session ending quits it in order, with a clean exit.
    ::kill(app.pid(), SIGTERM);
    EXPECT_EQ(app.wait(std::chrono::seconds(30)), std::optional<int>(0)) << app.output();
}

} // namespace
