#include "ChildProcess.h"
#include "GTestSupport.h"
#include "SampleSpaces.h"

#include "platform/AtomicFile.h"
#include "platform/ProgramFiles.h"
#include "state/Registry.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

class MainWindowLaunchTest : public test::IsolatedTest {};

// The processor time a process has spent so far, all its threads together, from the
// scheduler's own count in nanoseconds (/proc/<pid>/stat counts in clock ticks of
// 10 ms, too coarse for a limit of 10 ms). A thread that ended since is not counted.
std::chrono::microseconds processorTime(pid_t pid)
{
    std::chrono::nanoseconds total{0};
    std::error_code error;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream stat(task.path() / "schedstat");
        long long running = 0;
        if (stat >> running)
            total += std::chrono::nanoseconds(running);
    }
    return std::chrono::duration_cast<std::chrono::microseconds>(total);
}

void writeRegistryOf(int spaceCount)
{
    Registry registry;
    for (int i = 0; i < spaceCount; ++i)
        registry.spaces.push_back(test::sampleSpace("Space " + std::to_string(i), "Slack", i));
    std::filesystem::create_directories(registryFile().parent_path());
    platform::writeFileAtomically(registryFile(), encodeRegistry(registry));
}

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
    // The window manager and the taskbar show Ombrivel's own icon, in the sizes they pick from.
    const std::string window = found.output.substr(0, found.output.find('\n'));
    const auto icon = test::runCommand({"xprop", "-id", window, "_NET_WM_ICON"});
    for (const char* size : {"Icon (16 x 16)", "Icon (48 x 48)", "Icon (128 x 128)"})
        EXPECT_NE(icon.output.find(size), std::string::npos) << size << "\n" << icon.output.substr(0, 200);

    // Starting it again opens no second window: the running one is asked instead.
    auto second = test::runCommand({program.string()}, std::chrono::seconds(20));
    EXPECT_EQ(second.status, 0) << second.output;
    auto windows = test::runCommand({"xdotool", "search", "--onlyvisible", "--name", "\u2013 Ombrivel$"});
    EXPECT_EQ(std::count(windows.output.begin(), windows.output.end(), '\n'), 1) << windows.output;
    EXPECT_TRUE(app.running());
}

// The switcher is made only when first asked for, yet one asked for by the start
// itself, before any window, comes up with what it needs from the rest of Ombrivel:
// its panel when there are Spaces to offer, else the main window it asks for instead.
TEST_F(MainWindowLaunchTest, TheSwitcherAskedForAtStartComesUp)
{
    OVL_REQUIRE_DISPLAY();
    const fs::path program = platform::programFolder() / "Ombrivel";
    const struct {
        const char* what;
        int spaces;
        const char* shownTitle;
    } rows[] = {
        {"no Space to offer", 0, "\u2013 Ombrivel$"},
        {"Spaces to offer", 2, "^Space Switcher$"},
    };
    for (const auto& row : rows) {
        writeRegistryOf(row.spaces);
        test::ChildProcess app({program.string(), "ombrivel://switcher"}, {{"QT_QPA_PLATFORM", "xcb"}});
        const auto found =
            test::runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", row.shownTitle},
                             std::chrono::seconds(20));
        EXPECT_EQ(found.status, 0) << row.what << ": nothing shown; app said: " << app.output();
        EXPECT_TRUE(app.running()) << row.what << ": " << app.output();
    }
}

// Nothing running, nothing starting: Ombrivel waits for a copy to announce itself
// rather than looking at every process of the machine, so its idle cost does not grow
// with the machine's work.
TEST_F(MainWindowLaunchTest, AnIdleProgramCostsNothingBesideThousandsOfProcesses)
{
    OVL_REQUIRE_DISPLAY();
    const fs::path program = platform::programFolder() / "Ombrivel";
    writeRegistryOf(1000);
    test::ChildProcess others(
        {"sh", "-c", "i=0; while [ $i -lt 2000 ]; do sleep 600 & i=$((i+1)); done; wait"});
    ASSERT_TRUE(test::eventually(
        [&] {
            return test::runCommand({"pgrep", "-c", "-g", std::to_string(others.pid())}).output == "2001\n";
        },
        std::chrono::seconds(60)));

    test::ChildProcess app({program.string()}, {{"QT_QPA_PLATFORM", "xcb"}});
    auto found =
        test::runCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "\u2013 Ombrivel$"},
                         std::chrono::seconds(30));
    ASSERT_EQ(found.status, 0) << "no visible main window; app said: " << app.output();

    // Its start-up work done (seconds on a busy machine with this many Spaces): three
    // whole seconds with next to no processor time.
    const auto settled = [&] {
        const auto before = processorTime(app.pid());
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return processorTime(app.pid()) - before < std::chrono::milliseconds(10);
    };
    ASSERT_TRUE(test::eventually(settled, std::chrono::seconds(90))) << app.output();

    // The goal is under 0.1 % of a core: 10 ms over 10 idle seconds.
    const auto before = processorTime(app.pid());
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const auto spent = processorTime(app.pid()) - before;
    EXPECT_LT(spent, std::chrono::milliseconds(10)) << spent.count() << " µs";
    EXPECT_TRUE(app.running()) << app.output();
}

} // namespace
