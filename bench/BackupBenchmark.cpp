// Backing up and restoring a generated browser profile of about 1 GB in 20,000 files,
// against bsdtar writing and unpacking a zip of the same folder in the same run.
// Usage: bench_backup [working folder] (default: the system's temporary folder).

#include "builder/Shell.h"
#include "data/BackupManager.h"
#include "model/Folders.h"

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

constexpr int folderCount = 200;
constexpr int filesPerFolder = 100;
constexpr std::size_t targetBytes = 1'000'000'000;

// Half the files hold random bytes (images, compressed caches), half text-like data
// that compresses (databases, JSON, logs), in sizes spread around the average.
std::size_t generateProfile(const fs::path& data)
{
    std::mt19937_64 random(2026);
    const std::size_t average = targetBytes / (folderCount * filesPerFolder);
    std::uniform_int_distribution<std::size_t> sizes(average / 4, average * 7 / 4);
    const std::string words =
        "session cookie token localStorage indexeddb cache entry value {\"key\": 12345} ";
    std::string buffer;
    std::size_t total = 0;
    for (int d = 0; d < folderCount; ++d) {
        const fs::path folder = data / ("Folder " + std::to_string(d));
        fs::create_directories(folder);
        for (int f = 0; f < filesPerFolder; ++f) {
            const std::size_t size = sizes(random);
            buffer.resize(size);
            if (f % 2 == 0) {
                for (std::size_t i = 0; i + 8 <= size; i += 8) {
                    const std::uint64_t v = random();
                    std::memcpy(buffer.data() + i, &v, 8);
                }
            } else {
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

template <class Work> double seconds(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void runTool(const std::vector<std::string>& arguments)
{
    const Shell::Result result =
        Shell::runSynchronously("/usr/bin/bsdtar", arguments, std::nullopt, std::chrono::hours(1));
    if (result.status != 0)
        throw Shell::Failure("bsdtar", result);
}

} // namespace

int main(int argc, char* argv[])
{
    const auto folder = ovl::bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    const fs::path root = *folder;
    ovl::bench::keepEverythingIn(root);

    int status = 0;
    try {
        Space space;
        space.id = Uuid::random();
        space.name = "Work";
        space.colorHex = "E5484D";
        space.source = SourceApp{"com.example.bench", "Bench", "", "1.0"};
        space.engine = AppEngine::Chromium;
        space.folderName = "Bench-Work";
        space.cliSlug = "work";
        const fs::path spaceFolder = spaceFolderURL(space);
        const std::size_t bytes = generateProfile(spaceFolder / "Data");
        const fs::path app = writeApp(root);
        std::printf("backup: profile of %d files, %.1f MB\n", folderCount * filesPerFolder,
                    double(bytes) / 1e6);

        const double backUp = seconds([&] { BackupManager::backUp(space, root / "backup.ombrix"); });
        const double zip = seconds([&] {
            runTool({"--format", "zip", "-cf", (root / "bsdtar.zip").string(), "-C",
                     spaceFolder.parent_path().string(), space.folderName});
        });
        const double restore = seconds([&] {
            BackupManager::restore(root / "backup.ombrix", {space}, [&](const std::string&) { return app; });
        });
        fs::create_directories(root / "unpacked");
        const double unzip = seconds([&] {
            runTool({"-xf", (root / "bsdtar.zip").string(), "-C", (root / "unpacked").string()});
        });

        std::printf("backup: back up %.2f s, bsdtar zip %.2f s, ratio %.2f (archives %.1f MB and %.1f MB)\n",
                    backUp, zip, backUp / zip, double(fs::file_size(root / "backup.ombrix")) / 1e6,
                    double(fs::file_size(root / "bsdtar.zip")) / 1e6);
        std::printf("backup: restore %.2f s, bsdtar unzip %.2f s, ratio %.2f\n", restore, unzip,
                    restore / unzip);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_backup: %s\n", error.what());
        status = 1;
    }
    fs::remove_all(root);
    return status;
}
