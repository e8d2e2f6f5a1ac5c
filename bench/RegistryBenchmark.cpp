// How long the application state takes to save and to load a registry of 1,000
// Spaces and 50 Sets: the atomic private write of spaces.json on the main thread,
// and the read and decoding a start-up does.

#include "BenchSpaces.h"
#include "state/AppState.h"
#include "state/Registry.h"
#include "WorkingFolder.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using namespace ovl;
using Clock = bench::BenchClock;
using bench::millisecondsSince;

int main(int argc, char* argv[])
{
    const auto folder = bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    // Everything the state reads and writes stays in the working folder.
    bench::keepEverythingIn(*folder);
    QCoreApplication application(argc, argv);

    constexpr int kSpaceCount = 1000, kSetCount = 50, kRuns = 20;
    const std::vector<Space> spaces = bench::makeSpaces(kSpaceCount);
    const std::vector<SpaceSet> sets = bench::makeSets(kSetCount, spaces);
    double saveBest = 1e9, loadBest = 1e9;
    {
        AppState state;
        state.setSpaces(spaces);
        state.setSets(sets);
        for (int run = 0; run < kRuns; ++run) {
            const auto start = Clock::now();
            state.save();
            saveBest = std::min(saveBest, millisecondsSince(start));
        }
    }
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        AppState state; // loads the registry
        loadBest = std::min(loadBest, millisecondsSince(start));
        if (state.spaces() != spaces || state.sets() != sets) {
            std::fprintf(stderr, "the loaded registry differs from the saved one\n");
            return 1;
        }
    }
    std::error_code error;
    const auto bytes = std::filesystem::file_size(registryFile(), error);
    std::printf("Spaces: %d, Sets: %d, spaces.json: %ju bytes, best of %d runs\n", kSpaceCount, kSetCount,
                static_cast<std::uintmax_t>(bytes), kRuns);
    std::printf("save (encode and atomic write):      %.2f ms\n", saveBest);
    std::printf("load (state with read and decoding): %.2f ms\n", loadBest);
    std::filesystem::remove_all(*folder, error);
    return 0;
}
