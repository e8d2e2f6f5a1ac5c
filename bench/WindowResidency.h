#pragma once

// What the window programs of the runtime-library benchmark print: their resident
// memory once their window has been on the screen for a while.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace ovl::bench {

// How long a window program keeps running after its window is mapped, so that what
// happens once a window shows (in the program and in a preloaded library) is counted.
inline constexpr unsigned kSettleMilliseconds = 600;

inline long residentKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

inline void printResidentKiB()
{
    std::printf("%ld\n", residentKiB());
    std::fflush(stdout);
}

} // namespace ovl::bench
