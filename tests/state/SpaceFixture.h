#pragma once

#include "FixtureBundle.h"
#include "SampleSpaces.h"
#include "TestEnvironment.h"

#include "builder/SpaceBuilder.h"
#include "data/BackupManager.h"
#include "model/Folders.h"
#include "platform/AppRegistration.h"

namespace ovl::test {

// A Space as a build leaves it: its data folder with some data, its command-line
// folder, and its copy (paths absolute, so `env` writes them where they are) installed in the applications
// folder and registered.
inline Space builtSpace(const TestEnvironment& env, const std::string& name, std::int64_t sortIndex = 0)
{
    Space space = sampleSpace(name, "Slack", sortIndex);
    env.writeFile(spaceFolderURL(space) / "Data" / "Default" / "Cookies", std::string(5000, 'c'));
    env.writeFile(spaceFolderURL(space) / "Home" / "Library" / "Caches" / "blob", std::string(9000, 'x'));
    env.writeFile(BackupManager::commandLineFolderURL(space) / "gh" / "hosts.yml", "token: secret\n");

    FixtureBundle copy;
    copy.bundleName = space.displayName();
    copy.bundleID = space.copyBundleID();
    copy.extraKeys["OVLSpaceID"] = platform::PropertyValue(space.id.toString());
    const std::filesystem::path bundle = copy.write(applicationsFolderURL());
    platform::registerApplication(bundle);
    space.build =
        BuildInfo{bundle.string(), "1.0|1|0|0", "1.0", dateAt(1700000000), SpaceBuilder::kCurrentRecipe};
    return space;
}

} // namespace ovl::test
