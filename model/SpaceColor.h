#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ovl {

// A colour offered for Spaces. Its identity is the hex text; Spaces keep only that.
struct SpaceColor {
    std::string hex; // six hexadecimal digits without "#"
    std::string name;

    bool operator==(const SpaceColor&) const = default;

    static const std::vector<SpaceColor>& presets();
};

} // namespace ovl

template <> struct std::hash<ovl::SpaceColor> {
    std::size_t operator()(const ovl::SpaceColor& color) const noexcept;
};
