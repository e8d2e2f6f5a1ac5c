#pragma once

#include <filesystem>

namespace ovl::platform {

// The folder of the running program (bin/ in a build or an installation).
std::filesystem::path programFolder();

// Where the runtime library that goes into every copy sits next to the program:
// <prefix>/lib/ombrivel/libOVLShim.so beside <prefix>/bin. The build tree has
// the same layout.
std::filesystem::path runtimeLibraryFile();

} // namespace ovl::platform
