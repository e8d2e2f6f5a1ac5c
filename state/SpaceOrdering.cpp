/*
 * Sorts Spaces and Sets by collecting pointers into the caller's list and stable-sorting those, so
 * ties keep their given order. sortSpaces and sortSets then copy the elements out in that order,
 * while sourceApps walks the pointers directly. SpaceOrder supplies the comparison for Spaces and
 * setDisplayedBefore the one for Sets.
 */
#include "state/SpaceOrdering.h"

#include "model/lock/UnicodeText.h"
#include "platform/LocalizedCompare.h"

#include <algorithm>
#include <map>
#include <QString>

namespace ovl {

namespace {

bool manualBefore(const Space& a, const Space& b)
{
    return a.sortIndex < b.sortIndex;
}

} // namespace

SpaceOrder::SpaceOrder(SpaceSort sort)
    : m_sort(sort), m_collator(sort == SpaceSort::Name ? platform::localizedStandardCollator() : QCollator())
{
}

// Normalizes each distinct name once per SpaceOrder and its copies made later, as a sort compares
// the same names many times. The returned reference stays valid when later names are added,
// because a std::map does not move its elements; the App case relies on this when it holds two at
// once.
const std::string& SpaceOrder::canonicalAppName(const std::string& name) const
{
    auto found = m_canonical.find(name);
    if (found == m_canonical.end())
        found = m_canonical.emplace(name, unicode::nfc(name)).first;
    return found->second;
}

bool SpaceOrder::operator()(const Space& a, const Space& b) const
{
    switch (m_sort) {
    case SpaceSort::Manual:
        return manualBefore(a, b);
    case SpaceSort::Name:
        return m_collator.compare(QString::fromStdString(a.displayName()),
                                  QString::fromStdString(b.displayName())) < 0;
    case SpaceSort::App: {
        // Plain code-point order of the canonical form: no locale, capitals first.
        const std::string& appA = canonicalAppName(a.source.name);
        const std::string& appB = canonicalAppName(b.source.name);
        if (appA == appB)
            return manualBefore(a, b);
        return appA < appB;
    }
    case SpaceSort::Recent: {
        const Date never = Date::min();
        // The comparison is reversed to put the latest first, so a Space never opened, counted as
        // the earliest date, goes last.
        return a.lastOpenedAt.value_or(never) > b.lastOpenedAt.value_or(never);
    }
    }
    return false;
}

std::vector<Space> sortSpaces(const std::vector<Space>& spaces, SpaceSort sort)
{
    // Sorted as pointers: moving whole Spaces about cost more than the comparisons.
    std::vector<Space> sorted;
    sorted.reserve(spaces.size());
    for (const Space* space : orderedSpaces(spaces, sort, [](const Space&) { return true; }))
        sorted.push_back(*space);
    return sorted;
}

std::int64_t nextSortIndex(const std::vector<Space>& spaces)
{
    if (spaces.empty())
        return 0;
    // Gaps are not filled: indexes 0, 4 and 2 give 5.
    const auto last = std::max_element(spaces.begin(), spaces.end(), [](const Space& a, const Space& b) {
        return a.sortIndex < b.sortIndex;
    });
    return last->sortIndex + 1;
}

std::vector<SourceAppCount> sourceApps(const std::vector<Space>& spaces)
{
    std::vector<SourceAppCount> apps;
    std::map<std::string, std::size_t> indexByBundleID;
    for (const Space* space : orderedSpaces(spaces, SpaceSort::Manual, [](const Space&) { return true; })) {
        // The map holds each app's position in the result. Spaces of apps X, Y, X get positions 0,
        // 1, 0, giving X a count of 2 and Y a count of 1.
        auto [it, isNew] = indexByBundleID.try_emplace(space->source.bundleID, apps.size());
        if (isNew)
            apps.push_back({space->source, 0});
        ++apps[it->second].count;
    }
    return apps;
}

bool setDisplayedBefore(const SpaceSet& a, const SpaceSet& b)
{
    if (a.sortIndex != b.sortIndex)
        return a.sortIndex < b.sortIndex;
    return a.createdAt < b.createdAt;
}

std::vector<SpaceSet> sortSets(const std::vector<SpaceSet>& sets)
{
    std::vector<SpaceSet> sorted;
    sorted.reserve(sets.size());
    for (const SpaceSet* set : orderedSets(sets))
        sorted.push_back(*set);
    return sorted;
}

// The pointers are valid only while the given vector lives and is not resized.
std::vector<const SpaceSet*> orderedSets(const std::vector<SpaceSet>& sets)
{
    std::vector<const SpaceSet*> ordered;
    ordered.reserve(sets.size());
    for (const SpaceSet& set : sets)
        ordered.push_back(&set);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const SpaceSet* a, const SpaceSet* b) { return setDisplayedBefore(*a, *b); });
    return ordered;
}

std::vector<Uuid> distinctMembers(const SpaceSet& set)
{
    std::vector<Uuid> members = set.spaceIDs;
    // Sorting comes first because std::unique drops only neighbouring duplicates: B, A, B becomes
    // A, B, B and then A, B.
    std::sort(members.begin(), members.end());
    members.erase(std::unique(members.begin(), members.end()), members.end());
    return members;
}

} // namespace ovl
