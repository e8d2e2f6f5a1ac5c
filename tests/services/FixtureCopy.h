#pragma once

#include "model/Space.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ovl::test {

// A built copy of a Space for tests, until the real launcher is at hand: a bundle
// with the copy's bundle identifier whose CFBundleExecutable is a launcher script
// that exports what a copy's launcher exports and execs the app's program, a copy
// of `program` beside it. Start it through `launcher()` with a ChildProcess.
struct FixtureCopy {
    Space space;
    std::filesystem::path bundle;

    // Writes the copy of `space` (its build's bundle path is set to the new bundle)
    // into `folder`. The launcher passes its own arguments on to the program.
    static FixtureCopy write(Space space, const std::filesystem::path& folder,
                             const std::filesystem::path& program, std::vector<std::string> urlSchemes = {});

    std::filesystem::path launcher() const { return bundle / "Contents/MacOS/OVLLauncher"; }
};

} // namespace ovl::test
