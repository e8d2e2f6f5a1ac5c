#pragma once

#include <cstdint>
#include <span>

namespace ovl {

// Fills `bytes` from the kernel's cryptographically secure source. False when the
// source cannot deliver; the buffer must not be used then.
bool fillSecureRandom(std::span<std::uint8_t> bytes);

} // namespace ovl
