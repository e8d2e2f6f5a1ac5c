#pragma once

#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/models/SpaceListModel.h"
#include "ui/switcher/SpaceSwitcherController.h"

#include "SampleSpaces.h"
#include "TestEnvironment.h"

#include <initializer_list>

namespace ovl::test {

// Spaces of one app named in the given order, which is also their manual order.
inline std::vector<Space> spacesNamed(std::initializer_list<const char*> names)
{
    std::vector<Space> spaces;
    for (const char* name : names)
        spaces.push_back(sampleSpace(name, "Slack", static_cast<std::int64_t>(spaces.size())));
    return spaces;
}

// The rest of Ombrivel as the switcher sees it: a state of its own with its Space
// list, and a record of what the switcher asked of the windows and the copies.
struct SwitcherSurroundings {
    TestEnvironment env;
    AppState state;
    SpaceListModel list{state};
    // Unset: the real app in front.
    std::optional<std::optional<std::string>> frontmost;
    int mainShown = 0;
    std::vector<Uuid> opened;
    std::vector<Uuid> quit;

    const std::vector<Space>& spaces() const { return state.spaces(); }
    void setSpaces(std::vector<Space> spaces) { state.setSpaces(std::move(spaces)); }

    SpaceSwitcherController::Services services()
    {
        SpaceSwitcherController::Services services;
        services.showMain = [this] { ++mainShown; };
        services.openSpace = [this](const Space& space) { opened.push_back(space.id); };
        services.quitSpace = [this](const Space& space) { quit.push_back(space.id); };
        if (frontmost)
            services.frontmostBundleID = [this] { return *frontmost; };
        return services;
    }
};

} // namespace ovl::test
