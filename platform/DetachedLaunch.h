#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace ovl::platform {

// Starts a program in a session of its own, detached from Ombrivel: it is not
// Ombrivel's child, keeps running when Ombrivel quits, and its standard input is
// empty. Returns its process id once the program has been executed. Throws
// std::system_error with the reason when it could not be started (a missing or
// non-executable program among them).
pid_t launchDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments = {});

// Variables set for a started program on top of Ombrivel's own environment.
using EnvironmentChanges = std::vector<std::pair<std::string, std::string>>;

// Starts a program as a child of this process, in a session of its own so that
// nothing aimed at Ombrivel's terminal or process group reaches it, with every signal
// in its default state, and Ombrivel's environment with `changes` set. Its standard input is `input` (-1:
// empty); its standard output and error go to `output` (-1: where Ombrivel's go), both descriptors of this
// process. The caller must collect the child once it ends (see ProcessHandle).
// Throws std::system_error with the reason when the program could not be started.
pid_t spawnInSession(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     int input, int output, const EnvironmentChanges& changes = {});

} // namespace ovl::platform
