#pragma once

#include "model/lock/RawValue.h"

#include <array>
#include <optional>
#include <string_view>

namespace ovl {

// Light, dark or the system's appearance for Ombrivel's windows.
enum class AppearanceMode { System, Light, Dark };
inline constexpr std::array<std::string_view, 3> kAppearanceModeTexts = {"system", "light", "dark"};

// Spaces shown as a grid or a list in the main window.
enum class SpaceViewMode { Grid, List };
inline constexpr std::array<std::string_view, 2> kSpaceViewModeTexts = {"grid", "list"};

// The order of Space lists.
enum class SpaceSort { Manual, Name, App, Recent };
inline constexpr std::array<std::string_view, 4> kSpaceSortTexts = {"manual", "name", "app", "recent"};

inline std::string_view rawValue(AppearanceMode mode)
{
    return kAppearanceModeTexts[std::size_t(mode)];
}
inline std::string_view rawValue(SpaceViewMode mode)
{
    return kSpaceViewModeTexts[std::size_t(mode)];
}
inline std::string_view rawValue(SpaceSort sort)
{
    return kSpaceSortTexts[std::size_t(sort)];
}

} // namespace ovl
