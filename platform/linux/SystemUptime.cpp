#include "platform/SystemUptime.h"

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <string>

namespace ovl::platform {

std::optional<double> systemUptime()
{
    // The first of the two numbers in /proc/uptime, always written with a point.
    std::ifstream file("/proc/uptime");
    std::string first;
    if (!(file >> first))
        return std::nullopt;
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    if (c == static_cast<locale_t>(nullptr))
        return std::nullopt;
    char* end = nullptr;
    const double seconds = strtod_l(first.c_str(), &end, c);
    freelocale(c);
    if (end == first.c_str() || *end != '\0')
        return std::nullopt;
    return seconds;
}

} // namespace ovl::platform
