// Kept apart from ProcessGate.cpp, whose rules the preloaded part of the library uses
// without the C++ runtime.

#include "ProcessGate.h"

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

namespace ovl::shim {

// Looks for kAppPidVariable with this process's own id among the variables the other process was
// started with. A process whose environment cannot be opened, because it has ended or belongs to
// another user, counts as not started here.
bool isStartedByThisApp(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid) + "/environ";
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return false;
    std::string environment;
    char buffer[4096];
    for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;)
        environment.append(buffer, static_cast<std::size_t>(got));
    close(file);
    const std::string entry = std::string(kAppPidVariable) + "=" + std::to_string(getpid());
    const std::string_view all(environment);
    for (std::size_t at = 0; at < all.size();) {
        const std::size_t end = std::min(all.find('\0', at), all.size());
        // The whole entry has to match, so id 12 is not found in 123.
        if (all.substr(at, end - at) == entry)
            return true;
        at = end + 1;
    }
    return false;
}

} // namespace ovl::shim
