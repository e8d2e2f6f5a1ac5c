/*
 * Runs a probe program as separate processes and checks, from what they print, that one process
 * holds the name and later ones hand it their request and report "forwarded". A test starts the
 * first process and waits for its "primary" line before starting another, since otherwise either
 * of them could get the name. What arrives is then looked for in the first process's output.
 */
#include "ChildProcess.h"
#include "GTestSupport.h"

#include "platform/ProgramFiles.h"

#include <thread>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// Looks at the child's output up to 200 times, 25 ms apart, so for about five seconds, and returns
// as soon as the text turns up anywhere in it.
bool waitForOutput(test::ChildProcess& child, const std::string& text)
{
    for (int i = 0; i < 200; ++i) {
        if (child.output().find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

class SingleInstanceTest : public test::IsolatedTest {
protected:
    std::string probe() const { return (platform::programFolder() / "single_instance_probe").string(); }
};

TEST_F(SingleInstanceTest, SecondProcessHandsItsUrlsAndFilesToTheFirst)
{
    test::ChildProcess first({probe()});
    ASSERT_TRUE(waitForOutput(first, "primary\n")) << first.output();

    // A file named relative to the second process's working folder arrives whole.
    const fs::path backup = m_env.writeFile("backups/Work \u00b7 1.ombrix", "zip");
    const fs::path previous = fs::current_path();
    // The child inherits the working folder of the test process, so it is changed for this one run
    // and put back before the expectations.
    fs::current_path(backup.parent_path());
    const auto second = test::runCommand({probe(), "ombrivel://open?space=Work", "Work \u00b7 1.ombrix"});
    fs::current_path(previous);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.output, "forwarded\n");
    EXPECT_TRUE(
        waitForOutput(first, "open ombrivel://open?space=Work | file://" + backup.parent_path().string()))
        << first.output();

    // Without arguments there is nothing to open, so the first process is only told to come
    // forward.
    const auto third = test::runCommand({probe()});
    EXPECT_EQ(third.output, "forwarded\n");
    EXPECT_TRUE(waitForOutput(first, "activate\n")) << first.output();
}

TEST_F(SingleInstanceTest, ASecondStartPassesItsLaunchersActivationTokenOn)
{
    test::ChildProcess first({probe()});
    ASSERT_TRUE(waitForOutput(first, "primary\n")) << first.output();

    // What lets the running Ombrivel's window come forward for the second start.
    test::ChildProcess opening(
        {probe(), "ombrivel://open/work"},
        {{"XDG_ACTIVATION_TOKEN", "wl-42"}, {"DESKTOP_STARTUP_ID", "launcher-7_TIME1234"}});
    EXPECT_TRUE(waitForOutput(opening, "forwarded\n")) << opening.output();
    EXPECT_TRUE(waitForOutput(first, "open ombrivel://open/work token=wl-42 startup=launcher-7_TIME1234\n"))
        << first.output();

    // Only one of the two variables is given, and the startup field is expected to be printed all
    // the same, empty.
    test::ChildProcess activating({probe()}, {{"XDG_ACTIVATION_TOKEN", "wl-43"}});
    EXPECT_TRUE(waitForOutput(first, "activate token=wl-43 startup=\n")) << first.output();
}

TEST_F(SingleInstanceTest, AnswersTheStandardInterfaceToOtherPrograms)
{
    test::ChildProcess first({probe()});
    ASSERT_TRUE(waitForOutput(first, "primary\n")) << first.output();
    // The final argument is an empty dictionary: no token comes with the call, so the expected
    // line ends right after the URL.
    const auto call = test::runCommand({"gdbus", "call", "--session", "--dest", "com.quillfen.Ombrivel",
                                        "--object-path", "/com/quillfen/Ombrivel", "--method",
                                        "org.freedesktop.Application.Open", "['ombrivel://switcher']", "{}"});
    EXPECT_EQ(call.status, 0) << call.output;
    EXPECT_TRUE(waitForOutput(first, "open ombrivel://switcher\n")) << first.output();
}

TEST_F(SingleInstanceTest, TheNameIsFreeAgainWhenTheFirstEnds)
{
    {
        // Leaving the inner scope destroys the first child before the next one starts.
        test::ChildProcess first({probe()});
        ASSERT_TRUE(waitForOutput(first, "primary\n"));
    }
    test::ChildProcess next({probe()});
    EXPECT_TRUE(waitForOutput(next, "primary\n")) << next.output();
}

} // namespace
