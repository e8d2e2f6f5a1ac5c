#pragma once

#include "model/preferences/Preferences.h"
#include "services/SpaceSwitcherController.h"

#include "SampleSpaces.h"

#include <initializer_list>
#include <set>

namespace ovl::test {

// Spaces of one app named in the given order, which is also their manual order.
inline std::vector<Space> spacesNamed(std::initializer_list<const char*> names)
{
    std::vector<Space> spaces;
    for (const char* name : names)
        spaces.push_back(sampleSpace(name, "Slack", static_cast<std::int64_t>(spaces.size())));
    return spaces;
}

// The rest of Ombrivel as the switcher sees it, with a record of what it was asked.
struct SwitcherSurroundings {
    std::vector<Space> spaces;
    std::set<Uuid> running;
    // Unset: the real app in front.
    std::optional<std::optional<std::string>> frontmost;
    int mainShown = 0;
    std::vector<Uuid> opened;
    std::vector<Uuid> quit;

    SpaceSwitcherController::Services services()
    {
        SpaceSwitcherController::Services services;
        services.spaces = [this] { return spaces; };
        services.isRunning = [this](const Uuid& id) { return running.contains(id); };
        services.hotKey = [](const Space& space) { return space.hotKey; };
        services.switcherShortcut = [] {
            return std::optional<KeyCombo>(Preferences::defaultSwitcherShortcut());
        };
        services.showMain = [this] { ++mainShown; };
        services.openSpace = [this](const Space& space) { opened.push_back(space.id); };
        services.quitSpace = [this](const Space& space) { quit.push_back(space.id); };
        if (frontmost)
            services.frontmostBundleID = [this] { return *frontmost; };
        return services;
    }
};

} // namespace ovl::test
