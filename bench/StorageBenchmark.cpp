// How long the storage report of a Space takes, against `du -s` of the same folders in
// the same run: a generated browser profile of 60,000 files in 3,000 folders, sorted
// into the report's kinds by name, in the folder given as the first argument (default:
// the system's temporary folder). Both walk the same cached metadata, so the figure is
// the cost of the walk itself. The aim: no slower than `du -s`.
// Usage: bench_storage [working folder]; OVL_BENCH_RUNS sets the rounds (default 7).

#include "Figures.h"
#include "WorkingFolder.h"

#include "data/StorageReport.h"
#include "model/Folders.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace ovl;
namespace fs = std::filesystem;

namespace {

// Profile folders named as a browser names them, so every kind of the report is walked.
constexpr const char* kProfileFolders[] = {"Cache",           "Code Cache", "IndexedDB",      "Local Storage",
                                           "Session Storage", "GPUCache",   "Service Worker", "Extensions"};
constexpr int kFoldersPerKind = 25;
constexpr int kSubfolders = 15;
constexpr int kFilesPerFolder = 20;

int makeProfile(const fs::path& data)
{
    int files = 0;
    const std::string bytes(1500, 'x');
    for (const char* kind : kProfileFolders) {
        for (int p = 0; p < kFoldersPerKind; ++p) {
            // Kinds sit below Default/ and below numbered profiles, as in a real profile.
            const fs::path top =
                data / (p == 0 ? std::string("Default") : "Profile " + std::to_string(p)) / kind;
            for (int s = 0; s < kSubfolders; ++s) {
                const fs::path folder = top / std::to_string(s);
                fs::create_directories(folder);
                for (int f = 0; f < kFilesPerFolder; ++f, ++files)
                    std::ofstream(folder / ("f" + std::to_string(f))) << bytes;
            }
        }
    }
    std::ofstream(data / "Local State") << bytes;
    std::ofstream(data / "Default/Cookies") << bytes;
    return files + 2;
}

} // namespace

int main(int argc, char* argv[])
{
    const auto folder = ovl::bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    const fs::path root = *folder;
    ovl::bench::keepEverythingIn(root);

    Space space;
    space.id = Uuid::random();
    space.engine = AppEngine::Chromium;
    space.folderName = "Bench-Storage";
    const fs::path spaceFolder = spaceFolderURL(space);
    const int files = makeProfile(spaceFolder / "Data");
    fs::create_directories(spaceFolder / "Home/Library");

    // Both read cached metadata: one walk of each first, not counted.
    StorageReport report = StorageReport::measure(space);
    const std::vector<std::string> du = {"du", "-s", (spaceFolder / "Data").string(),
                                         (spaceFolder / "Home/Library").string()};
    bench::runQuietly(du);
    bench::Pairing walks;
    const int rounds = bench::runCount(7);
    for (int round = 0; round < rounds; ++round) {
        const double ours = bench::secondsOf([&] { report = StorageReport::measure(space); });
        const double anchor = bench::secondsOf([&] { bench::runQuietly(du); });
        walks.add(ours, anchor);
    }
    std::printf("storage: %d files in %d folders, %.1f MB counted; medians of %d rounds\n", files,
                int(std::size(kProfileFolders)) * kFoldersPerKind * (kSubfolders + 1),
                double(report.total()) / 1e6, rounds);
    std::printf("storage: du -s %.3f s, report %.3f s, ratio %.2f (%.2f to %.2f; aim <= 1.00)\n",
                walks.anchorMedian(), walks.oursMedian(), walks.ratio(), walks.ratioLow(), walks.ratioHigh());
    fs::remove_all(root);
    return 0;
}
