#include "data/AppLookup.h"

#include "builder/AppCatalog.h"

namespace ovl {

std::optional<std::filesystem::path> appURLForBundleID(const std::string& bundleID)
{
    const auto found = appURLsForBundleIDs({bundleID});
    if (found.empty())
        return std::nullopt;
    return found.begin()->second;
}

std::map<std::string, std::filesystem::path> appURLsForBundleIDs(const std::set<std::string>& bundleIDs)
{
    std::map<std::string, std::filesystem::path> found;
    if (bundleIDs.empty() || (bundleIDs.size() == 1 && bundleIDs.begin()->empty()))
        return found;
    // The bundles of installed desktop apps are searched as they stand; remaking
    // them (which asks the package manager) is the catalogue's refresh, not a lookup's.
    AppCatalog::Locations locations = AppCatalog::Locations::standard();
    if (locations.desktopSources) {
        locations.roots.push_back(*locations.desktopSources);
        locations.desktopSources.reset();
    }
    for (const AppInfo& app : AppCatalog::scan(locations))
        if (!app.bundleID.empty() && bundleIDs.count(app.bundleID))
            found.emplace(app.bundleID, app.url); // the first found stands
    return found;
}

} // namespace ovl
