/*
 * Polls a probe's output until it has reported the wanted number of windows, then returns their
 * ids.
 */
#include "ProbeWindows.h"

#include <cstdio>
#include <sstream>
#include <string>

namespace ovl::test {

std::vector<std::uint32_t> windowsOf(ChildProcess& probe, std::size_t count)
{
    std::vector<std::uint32_t> windows;
    eventually([&] {
        // Each poll parses the whole output again, so ids from the last one must go.
        windows.clear();
        std::istringstream in(probe.output());
        for (std::string line; std::getline(in, line);) {
            char kind[32];
            unsigned id = 0;
            if (std::sscanf(line.c_str(), "window %31s 0x%x", kind, &id) == 2)
                windows.push_back(id);
        }
        return windows.size() == count;
    });
    return windows;
}

} // namespace ovl::test
