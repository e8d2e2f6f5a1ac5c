#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace ovl::platform {

// The whole of a file, read to its end without trusting a reported size (files
// under /proc report none). Nothing when it cannot be opened or read; `error`
// then holds the reason.
std::optional<std::string> readFileContents(const std::filesystem::path& file, int* error = nullptr);

// The first `maxBytes` bytes of a file, or all of it when it is shorter; for looking
// at the start of files that may be very large. Nothing when it cannot be opened or
// read; `error` then holds the reason.
std::optional<std::string> readFileStart(const std::filesystem::path& file, std::size_t maxBytes,
                                         int* error = nullptr);
// The same from a file already open, from where it stands: for callers that checked
// what the descriptor names (its type, owner or mode) before reading it.
std::optional<std::string> readOpenFileStart(int fd, std::size_t maxBytes, int* error = nullptr);

} // namespace ovl::platform
