#include "platform/SystemUptime.h"

#include "platform/NumberText.h"

#include <fstream>
#include <string>

namespace ovl::platform {

std::optional<double> systemUptime()
{
    // The first of the two numbers in /proc/uptime.
    std::ifstream file("/proc/uptime");
    std::string first;
    if (!(file >> first))
        return std::nullopt;
    return parseNumber(first);
}

} // namespace ovl::platform
