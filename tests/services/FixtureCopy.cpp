#include "FixtureCopy.h"

#include "FixtureBundle.h"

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
    copy.scriptBody = "export OVL_SPACE_ID='" + space.id.toString() + "'\n" + "export OVL_SPACE_NAME='" +
                      space.name + "'\n" + "exec \"$(dirname \"$0\")/" + program.filename().string() +
                      "\" \"$@\"\n";
    auto bundle = copy.write(folder);
    const auto programCopy = bundle / "Contents/MacOS" / program.filename();
    std::filesystem::copy_file(program, programCopy);
    std::filesystem::permissions(programCopy, std::filesystem::perms(0755));

    BuildInfo build;
    build.bundlePath = bundle.string();
    space.build = build;
    return FixtureCopy{std::move(space), bundle};
}

} // namespace ovl::test
