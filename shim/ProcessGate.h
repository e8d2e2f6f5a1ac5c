#pragma once

// Decides whether this process is the copy's app. Copies are often started through
// wrapper scripts; the library must stay in the environment of those wrappers so the
// real program still loads it, and must leave every program the app starts alone.

#include <optional>
#include <string>

namespace ovl::shim {

inline constexpr const char* kLibraryFileName = "libOVLShim.dylib";

// Whether the program of this process is the one the launcher named. With no name
// given, shells and env are never the app.
bool isAppProcess(const char* executableNamed, const std::string& ownProgram);
// The program file of this process, with links resolved.
std::string ownProgramFile();
// Takes the library's own entry out of LD_PRELOAD, leaving any other entry.
void removeOwnPreloadEntry();

} // namespace ovl::shim
