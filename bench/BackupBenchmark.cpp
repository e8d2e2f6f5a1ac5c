// Backing up and restoring a generated browser profile of 1 GB in 20,000 files and of
// 2 GB in 40,000, against bsdtar writing and unpacking a zip of the same folder in the
// same run, in turns with it. The aims: within 1.2 times bsdtar at both sizes, so that
// the time grows with the size as bsdtar's does.
// Usage: bench_backup [working folder] (default: the system's temporary folder);
// OVL_BENCH_RUNS sets the rounds at each size (default 3); OVL_BENCH_BACKUP_GB=1 or =2
// measures one size alone (a loaded or small disk may hold only the smaller one).

#include "builder/Shell.h"
#include "data/BackupManager.h"
#include "model/Folders.h"

#include "Figures.h"
#include "WorkingFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

namespace fs = std::filesystem;
using namespace ovl;

namespace {

// At 200 folders for each gigabyte this makes 20,000 files, which at 50,000 bytes on average come
// to 1 GB.
constexpr int kFilesPerFolder = 100;
constexpr std::size_t kAverageFileBytes = 50'000;

// Half the files hold random bytes (images, compressed caches), half text-like data
// that compresses (databases, JSON, logs), in sizes spread around the average.
std::size_t generateProfile(const fs::path& data, int folderCount)
{
    // The fixed seed repeats the same sequence in each run, so figures from two runs on one
    // machine describe the same profile.
    std::mt19937_64 random(2026);
    const std::size_t average = kAverageFileBytes;
    // From 12,500 to 87,500 bytes, evenly spread, so the mean stays at 50,000.
    std::uniform_int_distribution<std::size_t> sizes(average / 4, average * 7 / 4);
    const std::string words =
        "session cookie token localStorage indexeddb cache entry value {\"key\": 12345} ";
    std::string buffer;
    std::size_t total = 0;
    for (int d = 0; d < folderCount; ++d) {
        const fs::path folder = data / ("Folder " + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < kFilesPerFolder; ++f) {
            const std::size_t size = sizes(random);
            buffer.resize(size);
            if (f % 2 == 0) {
                // Fills whole groups of eight bytes: a file of 12,501 bytes gets 12,496 random
                // ones, and its last five keep what the buffer held before.
                for (std::size_t i = 0; i + 8 <= size; i += 8) {
                    const std::uint64_t v = random();
                    std::memcpy(buffer.data() + i, &v, 8);
                }
            } else {
                // Steps of 7 through the 77 characters of `words` come back to the start after 11
                // bytes, so a file is one 11-byte pattern repeated; the file's number shifts where
                // it begins.
                for (std::size_t i = 0; i < size; ++i)
                    buffer[i] = words[(i * 7 + std::size_t(f)) % words.size()];
            }
            std::ofstream(folder / ("file-" + std::to_string(f)), std::ios::binary)
                .write(buffer.data(), std::streamsize(size));
            total += size;
        }
    }
    return total;
}

// A bare app for the restored Space to be built on. Its identifier and version are the ones
// measureSize writes into the Space's source, and CFBundleExecutable has to match the name of the
// script.
fs::path writeApp(const fs::path& folder)
{
    const fs::path app = folder / "Bench.app";
    fs::create_directories(app / "Contents/MacOS");
    std::ofstream(app / "Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>com.example.bench</string>"
           "<key>CFBundleExecutable</key><string>bench</string>"
           "<key>CFBundleShortVersionString</key><string>1.0</string></dict></plist>\n";
    std::ofstream(app / "Contents/MacOS/bench") << "#!/bin/sh\n";
    fs::permissions(app / "Contents/MacOS/bench", fs::perms::owner_all);
    return app;
}

// A status other than 0 throws, so a bsdtar run that failed early cannot enter the medians as a
// fast one.
void runTool(const std::vector<std::string>& arguments)
{
    const Shell::Result result =
        Shell::runSynchronously("/usr/bin/bsdtar", arguments, std::nullopt, std::chrono::hours(1));
    if (result.status != 0)
        throw Shell::Failure("bsdtar", result);
}

// One size: the profile made, then backing up and restoring it in turns with bsdtar.
void measureSize(const fs::path& root, int folderCount, int rounds)
{
    Space space;
    space.id = Uuid::random();
    space.name = "Work";
    space.colorHex = "E5484D";
    space.source = SourceApp{"com.example.bench", "Bench", "", "1.0"};
    space.engine = AppEngine::Chromium;
    space.folderName = "Bench-Work";
    space.cliSlug = "work";
    // The zip is made by entering this path's parent and packing `folderName`, so the path has to
    // end in that name.
    const fs::path spaceFolder = spaceFolderURL(space);
    const std::size_t bytes = generateProfile(spaceFolder / "Data", folderCount);
    const fs::path app = writeApp(root);
    const fs::path archive = root / "backup.ombrix", zip = root / "bsdtar.zip", unpacked = root / "unpacked";

    bench::Pairing backUps, restores;
    for (int round = 0; round < rounds; ++round) {
        auto backUp = [&] { return bench::secondsOf([&] { BackupManager::backUp(space, archive); }); };
        auto zipUp = [&] {
            // The old zip goes before the clock starts, so deleting it is not charged to bsdtar.
            fs::remove(zip);
            return bench::secondsOf([&] {
                runTool({"--format", "zip", "-cf", zip.string(), "-C", spaceFolder.parent_path().string(),
                         space.folderName});
            });
        };
        // Rounds 0, 2, 4 start with ours and the others with bsdtar; whichever goes second finds
        // the profile already read into memory. The 0 below only holds the place until the late
        // run fills it in.
        const bool oursFirst = round % 2 == 0;
        double ours = oursFirst ? backUp() : 0;
        const double anchor = zipUp();
        if (!oursFirst)
            ours = backUp();
        backUps.add(ours, anchor);

        // Kept outside the timed lambda because the clean-up at the end of the round needs the
        // restored Space to find its folders.
        std::optional<Space> restored;
        auto restore = [&] {
            return bench::secondsOf([&] {
                // The callback answers with the bench app whatever it is asked for, so no
                // installed app is needed.
                restored =
                    BackupManager::restore(archive, {space}, [&](const std::string&) { return app; }).space;
            });
        };
        auto unzip = [&] {
            fs::remove_all(unpacked);
            fs::create_directories(unpacked);
            return bench::secondsOf([&] { runTool({"-xf", zip.string(), "-C", unpacked.string()}); });
        };
        ::sync();
        // The sync before each timed run writes out what earlier steps left in memory, so that
        // their disk traffic does not slow this one. It leaves the read cache filled.
        double oursRestore = oursFirst ? restore() : 0;
        ::sync();
        const double anchorRestore = unzip();
        if (!oursFirst) {
            ::sync();
            oursRestore = restore();
        }
        restores.add(oursRestore, anchorRestore);
        // The next round backs up `spaceFolder` again, so this relies on the restored Space having
        // a folder of its own. Until here the disk holds the profile three times, about 6 GB at
        // the larger size, besides the two archives.
        fs::remove_all(spaceFolderURL(*restored));
        fs::remove_all(BackupManager::commandLineFolderURL(*restored));
        fs::remove_all(unpacked);
        ::sync();
    }
    // The archive sizes are those of the last round, read here because both files are deleted at
    // the end.
    std::printf("backup: profile of %d files, %.1f MB (archives %.1f MB and %.1f MB); medians of %d rounds\n",
                folderCount * kFilesPerFolder, double(bytes) / 1e6, double(fs::file_size(archive)) / 1e6,
                double(fs::file_size(zip)) / 1e6, rounds);
    std::printf("backup: back up %.2f s, bsdtar zip %.2f s, ratio %.2f (%.2f to %.2f; aim <= 1.20)\n",
                backUps.oursMedian(), backUps.anchorMedian(), backUps.ratio(), backUps.ratioLow(),
                backUps.ratioHigh());
    std::printf("backup: restore %.2f s, bsdtar unzip %.2f s, ratio %.2f (%.2f to %.2f; aim <= 1.20)\n",
                restores.oursMedian(), restores.anchorMedian(), restores.ratio(), restores.ratioLow(),
                restores.ratioHigh());
    // Gives the disk space back before the next size is generated under the same folder name.
    fs::remove_all(spaceFolder);
    fs::remove(archive);
    fs::remove(zip);
}

} // namespace

int main(int argc, char* argv[])
{
    const auto folder = ovl::bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    const fs::path root = *folder;
    // Has to come before measureSize, which fills and deletes folders at the paths spaceFolderURL
    // gives.
    ovl::bench::keepEverythingIn(root);

    int status = 0;
    try {
        const int rounds = bench::runCount(3);
        // Unset measures both sizes. A value that is neither 1 nor 2 matches no size, so nothing
        // is measured and the status stays 0.
        const char* onlySize = std::getenv("OVL_BENCH_BACKUP_GB");
        for (const int gigabytes : {1, 2})
            if (!onlySize || std::atoi(onlySize) == gigabytes)
                measureSize(root, 200 * gigabytes, rounds);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_backup: %s\n", error.what());
        status = 1;
    }
    // Outside the try block, so the gigabytes are removed after a caught failure too.
    fs::remove_all(root);
    return status;
}
