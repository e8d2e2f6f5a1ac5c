// How long building a Space of a large app takes, against `cp -a` of the same
// bundle in the same run and on the same file system: a generated bundle of 20,000
// files and 500 MB in the folder given as the first argument (default: the
// system's temporary folder).

#include "builder/SpaceBuilder.h"
#include "LargeBundle.h"
#include "model/Folders.h"
#include "platform/Clone.h"
#include "platform/CodeSeal.h"
#include "WorkingFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace ovl;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double copyWithCp(const fs::path& from, const fs::path& to)
{
    const auto start = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/bin/cp", "cp", "-a", from.c_str(), to.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        std::fprintf(stderr, "cp -a failed\n");
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main(int argc, char* argv[])
{
    const auto folder = ovl::bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    const fs::path root = *folder;
    ovl::bench::keepEverythingIn(root);

    const fs::path bundle = bench::makeLargeBundle(root / "Source");
    ::sync();

    Space space;
    space.id = *Uuid::parse("3F2504E0-4F89-11D3-9A0C-0305E82C3301");
    space.name = "Bench";
    space.colorHex = "3B8FD9";
    space.source = {"com.example.large", "Large", bundle.string(), "1.0"};
    space.folderName = "Large-Bench";
    space.cliSlug = "bench";
    BuildPlan plan;
    plan.space = space;
    plan.source.url = bundle;
    plan.source.name = "Large";
    plan.source.bundleID = "com.example.large";
    plan.source.version = "1.0";
    plan.source.executableName = "large";

    // Alternate the two, twice, so neither profits from going second.
    double cpSeconds = 0, buildSeconds = 0;
    std::string clonedLine;
    for (int round = 0; round < 2; ++round) {
        const fs::path copy = root / ("cp-" + std::to_string(round) + ".app");
        cpSeconds += copyWithCp(bundle, copy);
        fs::remove_all(copy);

        // A first build each time; replacing a copy is measured below.
        if (plan.space.build)
            SpaceBuilder::removeApp(plan.space.build->bundlePath);
        plan.space.build.reset();
        ::sync();
        const auto start = Clock::now();
        try {
            plan.space.build = SpaceBuilder::build(plan, {});
        } catch (const BuildError& error) {
            std::fprintf(stderr, "%s\n%s\n", error.what(), error.log().c_str());
            fs::remove_all(root);
            return 1;
        }
        buildSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        std::ifstream log(SpaceBuilder::logFile(space.id));
        for (std::string line; std::getline(log, line);)
            if (line.find("APFS") != std::string::npos)
                clonedLine = line.substr(11);
    }
    auto seconds = [](auto work) {
        const auto start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // A rebuild also unregisters and deletes the copy it replaces.
    double rebuildSeconds = 0;
    try {
        rebuildSeconds = seconds([&] { plan.space.build = SpaceBuilder::build(plan, {}); });
    } catch (const BuildError& error) {
        std::fprintf(stderr, "%s\n", error.what());
    }

    // Where the time of a build goes: its three passes over every file.
    const fs::path probe = root / "phases.app";
    const double cloneSeconds = seconds([&] { platform::cloneItem(bundle, probe); });
    const double xattrSeconds = seconds([&] {
        SystemTools::standard().runSynchronously(SystemTool::xattr, {"-cr", probe.string()});
    });
    const double sealSeconds = seconds([&] { platform::sealBundle(probe); });
    std::printf("space_build phases: clone %.3f s, xattr %.3f s, seal %.3f s; a rebuild %.3f s\n",
                cloneSeconds, xattrSeconds, sealSeconds, rebuildSeconds);
    std::printf("space_build: %d files, %.0f MB; cp -a %.3f s, build %.3f s, ratio %.2f (%s)\n",
                bench::kLargeBundleFolders * bench::kLargeBundleFilesPerFolder,
                bench::kLargeBundleFolders * bench::kLargeBundleFilesPerFolder *
                    double(bench::kLargeBundleFileBytes) / 1e6,
                cpSeconds / 2, buildSeconds / 2, buildSeconds / cpSeconds, clonedLine.c_str());
    fs::remove_all(root);
    return 0;
}
