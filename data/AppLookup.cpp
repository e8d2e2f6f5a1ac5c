#include "data/AppLookup.h"

#include "builder/AppCatalog.h"

namespace ovl {

std::optional<std::filesystem::path> appURLForBundleID(const std::string& bundleID)
{
    if (bundleID.empty())
        return std::nullopt;
    for (const AppInfo& app : AppCatalog::scan(AppCatalog::Locations::standard()))
        if (app.bundleID == bundleID)
            return app.url;
    return std::nullopt;
}

} // namespace ovl
