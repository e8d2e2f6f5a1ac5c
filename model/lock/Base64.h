#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ovl {

// Standard Base64 with "=" padding and no line breaks.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: only the standard alphabet, a length that is a multiple of four,
// padding only at the end. Anything else is not Base64 and gives nothing.
std::optional<std::vector<std::uint8_t>> base64Decode(std::string_view text);

} // namespace ovl
