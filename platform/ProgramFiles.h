#pragma once

#include <filesystem>

namespace ovl::platform {

// The folder of the running program (bin/ in a build or an installation).
std::filesystem::path programFolder();

// The folder of the program's own libraries beside the program: <prefix>/lib/ombrivel
// beside <prefix>/bin. The build tree has the same layout.
std::filesystem::path programLibraryFolder();

// Where the runtime library that goes into every copy sits next to the program:
// <prefix>/lib/ombrivel/libOVLShim.so.
std::filesystem::path runtimeLibraryFile();

} // namespace ovl::platform
