// How long building a Space of a large app takes, against `cp -a` of the same
// bundle in the same run and on the same file system: a generated bundle of 20,000
// files and 500 MB in the folder given as the first argument (default: the
// system's temporary folder).

#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "platform/Clone.h"
#include "platform/CodeSeal.h"
#include "platform/InfoPlist.h"
#include "platform/PropertyValue.h"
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

constexpr int kFolders = 200;
constexpr int kFilesPerFolder = 100;
constexpr std::size_t kFileBytes = 25 * 1000;

fs::path makeBundle(const fs::path& folder)
{
    const fs::path bundle = folder / "Large.app";
    fs::create_directories(bundle / "Contents/MacOS");
    platform::PropertyDictionary info = {{"CFBundleIdentifier", "com.example.large"},
                                         {"CFBundleExecutable", "large"},
                                         {"CFBundleShortVersionString", "1.0"}};
    std::ofstream(bundle / "Contents/Info.plist") << platform::propertyListXml(info);
    std::ofstream(bundle / "Contents/MacOS/large") << "#!/bin/sh\n";
    fs::permissions(bundle / "Contents/MacOS/large", static_cast<fs::perms>(0755));
    std::string payload(kFileBytes, '\0');
    unsigned seed = 1;
    for (char& c : payload)
        c = static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
    for (int d = 0; d < kFolders; ++d) {
        const fs::path resources = bundle / "Contents/Resources" / std::to_string(d);
        fs::create_directories(resources);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            payload[0] = static_cast<char>(f); // no two files alike
            std::ofstream(resources / std::to_string(f), std::ios::binary) << payload;
        }
    }
    return bundle;
}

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

    const fs::path bundle = makeBundle(root / "Source");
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
                kFolders * kFilesPerFolder, kFolders * kFilesPerFolder * double(kFileBytes) / 1e6,
                cpSeconds / 2, buildSeconds / 2, buildSeconds / cpSeconds, clonedLine.c_str());
    fs::remove_all(root);
    return 0;
}
