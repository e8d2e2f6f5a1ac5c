#pragma once

#include "model/PreferenceValues.h"
#include "model/Space.h"
#include "model/SpaceSet.h"

#include <QCollator>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ovl {

// The orders in which Spaces and Sets are shown and walked. Every order is stable:
// elements that compare equal keep the order they were given in.

// Whether one Space comes before another in the order `sort` asks for; Spaces that
// neither comes before keep the order they were given in. Main thread only.
class SpaceOrder {
public:
    explicit SpaceOrder(SpaceSort sort);

    bool operator()(const Space& a, const Space& b) const;

private:
    // The app's name in the canonical form it is compared in.
    const std::string& canonicalAppName(const std::string& name) const;

    SpaceSort m_sort;
    QCollator m_collator;
    mutable std::map<std::string, std::string> m_canonical;
};

// Spaces in the order `sort` asks for; the given list is not changed.
std::vector<Space> sortSpaces(const std::vector<Space>& spaces, SpaceSort sort);
// The same order as pointers into `spaces`, for walking it without copying a Space;
// only those for which `keep` holds.
template <class Keep>
std::vector<const Space*> orderedSpaces(const std::vector<Space>& spaces, SpaceSort sort, Keep keep)
{
    std::vector<const Space*> ordered;
    ordered.reserve(spaces.size());
    for (const Space& space : spaces)
        if (keep(space))
            ordered.push_back(&space);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [order = SpaceOrder(sort)](const Space* a, const Space* b) { return order(*a, *b); });
    return ordered;
}

// The sortIndex that puts a new Space last: the largest one plus 1, or 0 when there
// are no Spaces.
std::int64_t nextSortIndex(const std::vector<Space>& spaces);

// One entry per original app that has Spaces, in manual order of first appearance,
// with the SourceApp of its first Space and the number of its Spaces.
struct SourceAppCount {
    SourceApp app;
    int count = 0;

    bool operator==(const SourceAppCount&) const = default;
};
std::vector<SourceAppCount> sourceApps(const std::vector<Space>& spaces);

// Whether `a` comes before `b` in the display order of Sets: by sortIndex, then by
// creation, the earlier first.
bool setDisplayedBefore(const SpaceSet& a, const SpaceSet& b);
// Sets in that order.
std::vector<SpaceSet> sortSets(const std::vector<SpaceSet>& sets);
// The same order as pointers into `sets`, for walking it without copying a Set.
std::vector<const SpaceSet*> orderedSets(const std::vector<SpaceSet>& sets);
// The ids of the Spaces `set` lists, each once, in id order.
std::vector<Uuid> distinctMembers(const SpaceSet& set);

// Each Space's Sets in the display order of Sets: calls `visit(spaceID, set)` Set by
// Set in that order, once for every Space the Set lists, even one it lists twice.
// Spaces in no Set are never visited.
template <class Visit> void forEachMembership(const std::vector<SpaceSet>& sets, Visit visit)
{
    for (const SpaceSet* set : orderedSets(sets))
        for (const Uuid& spaceID : distinctMembers(*set))
            visit(spaceID, *set);
}

// Moves the element with `id` to `target` in `ordered`, the position counted in the
// list without it and clamped to the list; false when no element has the id.
template <class T> bool moveToPosition(std::vector<T>& ordered, const Uuid& id, std::int64_t target)
{
    const auto moving =
        std::find_if(ordered.begin(), ordered.end(), [&](const T& item) { return item.id == id; });
    if (moving == ordered.end())
        return false;
    T moved = std::move(*moving);
    ordered.erase(moving);
    const auto position = std::clamp<std::int64_t>(target, 0, static_cast<std::int64_t>(ordered.size()));
    ordered.insert(ordered.begin() + position, std::move(moved));
    return true;
}

} // namespace ovl
