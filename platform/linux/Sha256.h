#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace ovl::platform {

// The SHA-256 hash of everything an open file holds, read from its start whatever
// its offset; nothing when it cannot be read (errno then says why).
std::optional<std::vector<std::uint8_t>> sha256OfOpenFile(int fd);

} // namespace ovl::platform
