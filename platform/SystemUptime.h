#pragma once

#include <optional>

namespace ovl::platform {

// Seconds since the system started; none when the kernel does not tell.
std::optional<double> systemUptime();

} // namespace ovl::platform
