#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace ovl {

// Enumerations stored as text: `texts` lists the raw value of each case in
// declaration order, so a case's number is its index.
template <class E, std::size_t N>
std::optional<E> enumFromRawValue(const std::array<std::string_view, N>& texts, std::string_view text)
{
    for (std::size_t i = 0; i < N; ++i)
        if (texts[i] == text)
            return E(i);
    return std::nullopt;
}

} // namespace ovl
