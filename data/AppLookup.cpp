#include "data/AppLookup.h"

#include "builder/AppCatalog.h"

namespace ovl {

std::optional<std::filesystem::path> appURLForBundleID(const std::string& bundleID)
{
    if (bundleID.empty())
        return std::nullopt;
    // The bundles of installed desktop apps are searched as they stand; remaking
    // them (which asks the package manager) is the catalogue's refresh, not a lookup's.
    AppCatalog::Locations locations = AppCatalog::Locations::standard();
    if (locations.desktopSources) {
        locations.roots.push_back(*locations.desktopSources);
        locations.desktopSources.reset();
    }
    for (const AppInfo& app : AppCatalog::scan(locations))
        if (app.bundleID == bundleID)
            return app.url;
    return std::nullopt;
}

} // namespace ovl
