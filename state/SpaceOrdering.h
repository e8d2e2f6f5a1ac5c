#pragma once

#include "model/PreferenceValues.h"
#include "model/Space.h"
#include "model/SpaceSet.h"

#include <vector>

namespace ovl {

// The orders in which Spaces and Sets are shown and walked. Every order is stable:
// elements that compare equal keep the order they were given in.

// Spaces in the order `sort` asks for; the given list is not changed.
std::vector<Space> sortSpaces(const std::vector<Space>& spaces, SpaceSort sort);

// One entry per original app that has Spaces, in manual order of first appearance,
// with the SourceApp of its first Space and the number of its Spaces.
struct SourceAppCount {
    SourceApp app;
    int count = 0;

    bool operator==(const SourceAppCount&) const = default;
};
std::vector<SourceAppCount> sourceApps(const std::vector<Space>& spaces);

// Sets by sortIndex, then by creation, the earlier first.
std::vector<SpaceSet> sortSets(const std::vector<SpaceSet>& sets);

} // namespace ovl
