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

std::vector<Space> sortSpaces(const std::vector<Space>& spaces, SpaceSort sort)
{
    std::vector<Space> sorted = spaces;
    switch (sort) {
    case SpaceSort::Manual:
        std::stable_sort(sorted.begin(), sorted.end(), manualBefore);
        break;
    case SpaceSort::Name: {
        const QCollator collator = platform::localizedStandardCollator();
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Space& a, const Space& b) {
            return collator.compare(QString::fromStdString(a.displayName()),
                                    QString::fromStdString(b.displayName())) < 0;
        });
        break;
    }
    case SpaceSort::App: {
        // Plain code-point order of the canonical form: no locale, capitals first.
        std::map<std::string, std::string> canonical;
        for (const auto& space : sorted)
            canonical.try_emplace(space.source.name, unicode::nfc(space.source.name));
        std::stable_sort(sorted.begin(), sorted.end(), [&](const Space& a, const Space& b) {
            const std::string& appA = canonical.at(a.source.name);
            const std::string& appB = canonical.at(b.source.name);
            if (appA == appB)
                return manualBefore(a, b);
            return appA < appB;
        });
        break;
    }
    case SpaceSort::Recent:
        std::stable_sort(sorted.begin(), sorted.end(), [](const Space& a, const Space& b) {
            const Date never = Date::min();
            return a.lastOpenedAt.value_or(never) > b.lastOpenedAt.value_or(never);
        });
        break;
    }
    return sorted;
}

std::int64_t nextSortIndex(const std::vector<Space>& spaces)
{
    if (spaces.empty())
        return 0;
    const auto last = std::max_element(spaces.begin(), spaces.end(), [](const Space& a, const Space& b) {
        return a.sortIndex < b.sortIndex;
    });
    return last->sortIndex + 1;
}

std::vector<SourceAppCount> sourceApps(const std::vector<Space>& spaces)
{
    std::vector<SourceAppCount> apps;
    std::map<std::string, std::size_t> indexByBundleID;
    for (const auto& space : sortSpaces(spaces, SpaceSort::Manual)) {
        auto [it, isNew] = indexByBundleID.try_emplace(space.source.bundleID, apps.size());
        if (isNew)
            apps.push_back({space.source, 0});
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
    std::vector<SpaceSet> sorted = sets;
    std::stable_sort(sorted.begin(), sorted.end(), setDisplayedBefore);
    return sorted;
}

} // namespace ovl
