#include "DataFixtures.h"

#include "model/Folders.h"

#include <algorithm>

namespace ovl::test {

Space makeSpace(const std::string& appName, const std::string& name, const std::string& bundleID,
                AppEngine engine)
{
    Space space;
    space.id = Uuid::random();
    space.name = name;
    space.colorHex = "E5484D";
    space.source = SourceApp{bundleID, appName, "/Applications/" + appName + ".app", "1.0"};
    space.engine = engine;
    space.createdAt = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    space.folderName = safeFileName(appName + "-" + name);
    std::replace(space.folderName.begin(), space.folderName.end(), ' ', '-');
    space.cliSlug = slug(name);
    return space;
}

} // namespace ovl::test
