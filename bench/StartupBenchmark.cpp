// Start-up of the program with a registry of 100 Spaces: the time from the start to
// the main window being shown, and the resident memory once it is idle. Needs a
// display (Xvfb will do) and xdotool; the aim is the window within 1 s and less
// than 150 MB.

#include "BenchSpaces.h"
#include "WorkingFolder.h"

#include "builder/Shell.h"
#include "platform/AtomicFile.h"
#include "platform/DetachedLaunch.h"
#include "platform/Environment.h"
#include "state/Registry.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

using namespace ovl;
using Clock = std::chrono::steady_clock;

namespace {

// VmRSS of /proc/<pid>/status in kB; 0 when it cannot be read.
long residentKilobytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == "VmRSS:" && status >> word)
            return std::atol(word.c_str());
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const auto xdotool = platform::findProgramOnPath("xdotool");
    if (!std::getenv("DISPLAY") || !xdotool) {
        std::printf("bench_startup: skipped, needs a display and xdotool\n");
        return 0;
    }
    const auto folder = bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    bench::keepEverythingIn(*folder);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    Registry registry;
    registry.spaces = bench::makeSpaces(100);
    std::filesystem::create_directories(registryFile().parent_path());
    platform::writeFileAtomically(registryFile(), encodeRegistry(registry));

    const auto started = Clock::now();
    const pid_t pid = platform::launchDetached(OVL_PROGRAM);
    std::optional<double> shownAfter;
    while (Clock::now() - started < std::chrono::seconds(20)) {
        const auto found =
            Shell::runSynchronously(xdotool->string(), {"search", "--onlyvisible", "--name", "^Ombrivel$"},
                                    std::nullopt, std::chrono::seconds(5));
        if (found.status == 0) {
            shownAfter = std::chrono::duration<double>(Clock::now() - started).count();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const long resident = residentKilobytes(pid);
    ::kill(pid, SIGTERM);
    std::filesystem::remove_all(*folder);

    if (!shownAfter) {
        std::printf("bench_startup: no main window within 20 s\n");
        return 1;
    }
    std::printf("bench_startup: 100 Spaces, main window after %.3f s (aim 1 s), %.1f MB resident when idle "
                "(aim 150 MB)\n",
                *shownAfter, double(resident) / 1024.0);
    return 0;
}
