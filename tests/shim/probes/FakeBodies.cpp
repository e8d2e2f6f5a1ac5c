// Stand-ins for the runtime library's body, for the tests of how its preloaded part
// loads one. Built twice: as a body of an earlier version (its start under the earlier
// name, and an entry point that must never be reached), and as a body whose start
// waits, the first time, until a file named by OVL_TEST_BODY_GATE exists (it makes
// "<gate>.loading" when it begins), so that a test can fork while a body loads.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#if defined(OVL_EARLIER_BODY)

extern "C" __attribute__((visibility("default"))) void OVLShimBodyStart(const void*)
{
    std::fputs("the earlier body started\n", stderr);
}

extern "C" __attribute__((visibility("default"))) void* g_application_new(const char*, int)
{
    std::fputs("the earlier body was reached\n", stderr);
    return nullptr;
}

#else

#include "shim/PreloadFacts.h"

namespace {

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

pid_t gWaitedIn = 0;

} // namespace

extern "C" __attribute__((visibility("default"))) bool OVLShimBodyStart2(const ovl::shim::PreloadFacts* facts)
{
    if (facts->interface != ovl::shim::kPreloadInterface)
        return false;
    const char* gate = std::getenv("OVL_TEST_BODY_GATE");
    // A child forked meanwhile finds the process it came from already waiting.
    if (!gate || gWaitedIn != 0)
        return true;
    gWaitedIn = getpid();
    if (std::FILE* loading = std::fopen((std::string(gate) + ".loading").c_str(), "w"))
        std::fclose(loading);
    const timespec pause{0, 10'000'000};
    for (int i = 0; i < 3000 && !exists(gate); ++i)
        nanosleep(&pause, nullptr);
    return true;
}

#endif
