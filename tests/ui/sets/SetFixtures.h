#pragma once

#include "SampleSpaces.h"

#include "state/AppState.h"

namespace ovl::test {

// A Set of `members` added after the state's Sets, so it also comes last in display order.
inline SpaceSet addSet(AppState& state, const std::string& name, std::vector<Uuid> members,
                       SpaceSet::Others others = SpaceSet::Others::Mute)
{
    SpaceSet set = sampleSet(name, static_cast<std::int64_t>(state.sets().size()));
    set.spaceIDs = std::move(members);
    set.others = others;
    std::vector<SpaceSet> sets = state.sets();
    sets.push_back(set);
    state.setSets(sets);
    return set;
}

} // namespace ovl::test
