#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ovl::platform {

// The whole of a file, read to its end without trusting a reported size (files
// under /proc report none). Nothing when it cannot be opened or read; `error`
// then holds the reason.
std::optional<std::string> readFileContents(const std::filesystem::path& file, int* error = nullptr);

} // namespace ovl::platform
