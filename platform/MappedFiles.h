#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace ovl::platform {

// The names of the files directly in `folder` that running processes have mapped (the
// libraries they loaded), as far as this user may look into them: each under the name
// it had when it was mapped, also when it has been replaced or removed since.
std::set<std::string> mappedFileNames(const std::filesystem::path& folder);

} // namespace ovl::platform
