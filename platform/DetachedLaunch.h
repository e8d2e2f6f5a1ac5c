#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace ovl::platform {

// Starts a program in a session of its own, detached from Ombrivel: it is not
// Ombrivel's child, keeps running when Ombrivel quits, and its standard input is
// empty. Returns its process id once the program has been executed. Throws
// std::system_error with the reason when it could not be started (a missing or
// non-executable program among them).
pid_t launchDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

} // namespace ovl::platform
