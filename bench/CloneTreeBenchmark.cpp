// How long copying an app-sized tree takes with the clone routine on the file
// system of the working folder (or the folder given as the first argument).

#include "platform/Clone.h"
#include "platform/FileError.h"

#include "WorkingFolder.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char* argv[])
{
    const auto folder = ovl::bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    const fs::path root = *folder;
    const fs::path source = root / "Source.app";
    // 2,000 files of 65,536 bytes, reported as 131.1 MB.
    constexpr int kFolders = 50, kFilesPerFolder = 40;
    const std::string payload(64 * 1024, 'p');
    for (int d = 0; d < kFolders; ++d) {
        fs::create_directories(source / "Contents" / std::to_string(d));
        for (int f = 0; f < kFilesPerFolder; ++f)
            std::ofstream(source / "Contents" / std::to_string(d) / std::to_string(f)) << payload;
    }
    const double megabytes = kFolders * kFilesPerFolder * payload.size() / 1e6;

    // Started once the tree is complete, so writing the source is not counted.
    const auto start = std::chrono::steady_clock::now();
    ovl::platform::CloneOutcome outcome;
    try {
        // Source and copy lie under the same root and so on one file system, which sharing blocks
        // between files requires.
        outcome = ovl::platform::cloneItem(source, root / "Copy.app");
    } catch (const ovl::platform::FileError& error) {
        // Returning from main skips the clean-up at the end, so the failure path removes the tree
        // itself.
        std::fprintf(stderr, "%s\n", error.what());
        fs::remove_all(root);
        return 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Tells whether the time is that of a clone or of a plain copy, which are not comparable. The
    // joined text is a temporary that lives until printf returns, so its c_str() stays valid.
    std::printf("clone_tree: %d files, %.1f MB, %.3f s, %s\n", kFolders * kFilesPerFolder, megabytes, seconds,
                outcome.cloned ? "cloned"
                               : ("copied (" + ovl::platform::errorText(outcome.cloneErrno) + ")").c_str());
    fs::remove_all(root);
    return 0;
}
