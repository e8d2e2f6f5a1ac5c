/*
 * Picks a name and colour for a new Space by collecting what the app's existing Spaces use, then
 * trying ever looser choices until one fits. Spaces of other apps don't count, so two apps can
 * each have the same suggestion.
 */
#include "state/NameSuggestions.h"

#include "model/SpaceColor.h"

#include <QString>
#include <set>

namespace ovl {

namespace {

std::string lowerCased(const std::string& text)
{
    return QString::fromStdString(text).toLower().toStdString();
}

std::string upperCased(const std::string& text)
{
    return QString::fromStdString(text).toUpper().toStdString();
}

} // namespace

const std::vector<NameSuggestion>& nameSuggestions()
{
    static const std::vector<NameSuggestion> rows{
        {"Work", "E5484D"},   {"Personal", "3B8FD9"},     {"Client", "8A6BE0"},
        {"Family", "2FA37A"}, {"Side project", "F59E0B"}, {"Testing", "6B7280"},
    };
    return rows;
}

NameSuggestion suggestNameAndColor(const std::string& bundleID, const std::vector<Space>& spaces)
{
    // Names are kept in lower case and colours in upper case. colorFree looks its argument up
    // unchanged, so the table's colours must stay in upper case.
    std::set<std::string> usedNames, usedColors;
    for (const auto& space : spaces) {
        if (space.source.bundleID != bundleID)
            continue;
        usedNames.insert(lowerCased(space.name));
        usedColors.insert(upperCased(space.colorHex));
    }
    auto nameFree = [&](const std::string& name) { return !usedNames.contains(lowerCased(name)); };
    auto colorFree = [&](const std::string& hex) { return !usedColors.contains(hex); };

    // If the app has one Space, "work" in 3B8FD9, Work falls to its name and Personal to its
    // colour, so Client is returned.
    for (const auto& row : nameSuggestions())
        if (nameFree(row.name) && colorFree(row.colorHex))
            return row;
    for (const auto& row : nameSuggestions())
        if (nameFree(row.name))
            return row;

    std::string name = "Space";
    // Ends because the used names are finite.
    for (int n = 2; !nameFree(name); ++n)
        name = "Space " + std::to_string(n);
    // Kept when every preset is taken, so a colour may repeat while the name stays unique.
    std::string color = "E5484D";
    for (const auto& preset : SpaceColor::presets()) {
        if (colorFree(preset.hex)) {
            color = preset.hex;
            break;
        }
    }
    return {name, color};
}

} // namespace ovl
