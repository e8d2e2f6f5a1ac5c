/*
 * Holds a fixed palette of ten colours, built once on first use, and hashes a colour.
 */
#include "model/SpaceColor.h"

namespace ovl {

const std::vector<SpaceColor>& SpaceColor::presets()
{
    static const std::vector<SpaceColor> colors = {
        {"3B8FD9", "Blue"},   {"E5484D", "Red"},      {"8A6BE0", "Violet"}, {"2FA37A", "Green"},
        {"F59E0B", "Amber"},  {"E0569B", "Pink"},     {"1FA2A8", "Teal"},   {"F07A3A", "Orange"},
        {"4F5BD5", "Indigo"}, {"6B7280", "Graphite"},
    };
    return colors;
}

} // namespace ovl

// Equality compares the name too, but equal colours share a hex, so their hashes agree.
std::size_t std::hash<ovl::SpaceColor>::operator()(const ovl::SpaceColor& color) const noexcept
{
    return std::hash<std::string>{}(color.hex);
}
