#include "FixtureCopy.h"

#include "FixtureBundle.h"

#include "builder/SpaceBuilder.h"
#include "platform/AtomicFile.h"

namespace ovl::test {

FixtureCopy FixtureCopy::write(Space space, const std::filesystem::path& folder,
                               const std::filesystem::path& program, std::vector<std::string> urlSchemes)
{
    FixtureBundle copy;
    // No blank in the path: xdg-mime (xdg-utils 1.1) cannot follow a quoted Exec
    // path, and the tests ask it which application is a scheme's handler.
    copy.bundleName = space.source.name + "-" + space.name;
    copy.bundleID = space.copyBundleID();
    copy.executable = "OVLLauncher";
    copy.urlSchemes = std::move(urlSchemes);
    auto bundle = copy.write(folder);
    // The copy starts through the launcher a build writes.
    platform::writeFileAtomically(bundle / "Contents/MacOS/OVLLauncher",
                                  SpaceBuilder::launcherScript(space, {program.filename().string()}), 0755);
    const auto programCopy = bundle / "Contents/MacOS" / program.filename();
    std::filesystem::copy_file(program, programCopy);
    std::filesystem::permissions(programCopy, std::filesystem::perms(0755));

    BuildInfo build;
    build.bundlePath = bundle.string();
    space.build = build;
    return FixtureCopy{std::move(space), bundle};
}

} // namespace ovl::test
