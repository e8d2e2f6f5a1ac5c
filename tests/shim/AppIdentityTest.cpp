#include "GTestSupport.h"
#include "SpaceCopy.h"

#include <thread>

using namespace ovl;
using namespace ovl::test;

namespace {

constexpr const char* kProbe = OVL_GLIB_PROBE;
constexpr const char* kID = "com.example.Probe";

class AppIdentityTest : public IsolatedTest {
protected:
    // Waits until the process reports how it registered.
    static std::string registration(ChildProcess& process)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const std::string output = process.output();
            if (const auto start = output.find("registered ");
                start != std::string::npos && output.find('\n', start) != std::string::npos)
                return output.substr(start, output.find('\n', start) - start);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "no registration: " + process.output();
    }
};

TEST_F(AppIdentityTest, TheOriginalAndTwoCopiesRunSideBySide)
{
    SpaceCopy work("3F2504E0-4F89-11D3-9A0C-0305E82C3301", "Work");
    SpaceCopy home("0A1B2C3D-0000-0000-0000-000000000000", "Home");

    ChildProcess original({kProbe, "app", kID, "30"});
    EXPECT_EQ(registration(original), "registered com.example.Probe remote=0");
    auto workCopy = work.start(kProbe, {"app", kID, "30"});
    EXPECT_EQ(registration(*workCopy), "registered com.example.Probe.ovl-3f2504e0 remote=0");
    auto homeCopy = home.start(kProbe, {"app", kID, "30"});
    EXPECT_EQ(registration(*homeCopy), "registered com.example.Probe.ovl-0a1b2c3d remote=0");

    // A second start of each hands over to the instance already running.
    EXPECT_EQ(work.run(kProbe, {"app", kID, "0"}).output,
              "registered com.example.Probe.ovl-3f2504e0 remote=1\n");
    EXPECT_EQ(runCommand({kProbe, "app", kID, "0"}).output, "registered com.example.Probe remote=1\n");
    EXPECT_TRUE(original.running());
    EXPECT_TRUE(workCopy->running());
    EXPECT_TRUE(homeCopy->running());
}

// Engine copies are kept apart by their own data folder, not by their identity.
TEST_F(AppIdentityTest, OnlyNativeCopiesChangeTheirIdentity)
{
    SpaceCopy electron("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    electron.space.engine = AppEngine::Electron;
    EXPECT_EQ(electron.run(kProbe, {"app", kID, "0"}).output, "registered com.example.Probe remote=0\n");
}

} // namespace
