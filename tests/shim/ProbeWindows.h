#pragma once

#include "ChildProcess.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ovl::test {

// The X windows the xcb probe reported opening ("window <kind> 0x<id>" lines), in the
// order it was asked for them, once there are `count` of them.
std::vector<std::uint32_t> windowsOf(ChildProcess& probe, std::size_t count);

} // namespace ovl::test
