// How long the New Space sheet takes from the click on "Create Space" to its ready
// page, for an app of 500 MB and for an ordinary app of 7 files and 14 MB, each
// against a plain build of the same app by the builder in the same run, in turns, on
// the same file system. The aims: at most 1.3 times the plain build for the large app,
// at most 0.15 s for the ordinary one. The first argument names the folder to work in
// (default: the system's temporary folder); OVL_BENCH_RUNS sets the rounds (default
// 3). Runs without a display.

#include "Figures.h"
#include "LargeBundle.h"
#include "WorkingFolder.h"

#include "builder/AppInspector.h"
#include "builder/SpaceBuilder.h"
#include "model/Folders.h"
#include "model/preferences/Preferences.h"
#include "state/AppState.h"
#include "ui/newspace/BuildPages.h"
#include "ui/newspace/NewSpaceView.h"

#include <QApplication>
#include <QPushButton>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace ovl;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The builder alone, as its own benchmark runs it, for a Space of its own.
double plainBuild(const AppInfo& app, int round)
{
    BuildPlan plan;
    plan.space.id = Uuid::random();
    plan.space.name = "Plain " + app.name + " " + std::to_string(round);
    plan.space.colorHex = "3B8FD9";
    plan.space.source = {app.bundleID, app.name, app.url.string(), app.displayVersion()};
    plan.space.folderName = app.name + "-Plain-" + std::to_string(round);
    plan.space.cliSlug = slug("plain " + app.name + " " + std::to_string(round));
    plan.source = app;
    ::sync();
    const auto start = Clock::now();
    const BuildInfo built = SpaceBuilder::build(plan, {});
    const double seconds = secondsSince(start);
    SpaceBuilder::removeApp(built.bundlePath);
    return seconds;
}

// The sheet on "Make it yours" for the app; from the click on "Create Space" until
// its ready page shows.
double sheetBuild(AppState& state, const AppInfo& app)
{
    NewSpaceRequest request;
    request.app = app;
    NewSpaceView sheet(NewSpaceContext{state, {}}, request);
    sheet.show();
    sheet.sheet().editForm([](NewSpaceForm& form) { form.openWhenReady = false; });
    QPushButton* create = sheet.footerButton(QStringLiteral("Create Space"));
    if (!create)
        return -1;
    ::sync();
    const auto start = Clock::now();
    create->click();
    while (sheet.buildPages()->page() != BuildProgressRules::Page::ready) {
        if (sheet.buildPages()->page() == BuildProgressRules::Page::failure)
            return -1;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const double seconds = secondsSince(start);
    if (const auto space = state.spaceWithID(*sheet.sheet().createdID()); space && space->build)
        SpaceBuilder::removeApp(space->build->bundlePath);
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const auto folder = bench::makeWorkingFolder(argc, argv);
    if (!folder)
        return 1;
    bench::keepEverythingIn(*folder);
    QApplication application(argc, argv);

    const AppInfo large = AppInspector::inspect(bench::makeLargeBundle(*folder / "Source"));
    const AppInfo small = AppInspector::inspect(bench::makeSmallBundle(*folder / "Source"));
    AppState state;
    state.prefs().setAutoUpdateSpaces(false);

    // Alternate the two, so neither profits from going second; medians of several
    // rounds, since other work on the machine slows single rounds down.
    const int rounds = bench::runCount(3);
    bench::Pairing largeRuns, smallRuns;
    try {
        for (int round = 0; round < rounds; ++round) {
            for (auto [app, runs] : {std::pair{&large, &largeRuns}, std::pair{&small, &smallRuns}}) {
                const double plain = plainBuild(*app, round);
                const double sheet = sheetBuild(state, *app);
                if (sheet < 0) {
                    std::fprintf(stderr, "new_space: the sheet's build failed\n");
                    fs::remove_all(*folder);
                    return 1;
                }
                runs->add(sheet, plain);
            }
        }
    } catch (const BuildError& error) {
        std::fprintf(stderr, "%s\n%s\n", error.what(), error.log().c_str());
        fs::remove_all(*folder);
        return 1;
    }
    const auto spread = [](const std::vector<double>& values) {
        return std::pair{*std::min_element(values.begin(), values.end()),
                         *std::max_element(values.begin(), values.end())};
    };
    std::printf("new_space: %.0f MB app; plain build %.3f s, Create Space to ready %.3f s (%.3f to %.3f), "
                "ratio %.2f (%.2f to %.2f; aim at most 1.30); medians of %d rounds\n",
                bench::kLargeBundleFolders * bench::kLargeBundleFilesPerFolder *
                    double(bench::kLargeBundleFileBytes) / 1e6,
                largeRuns.anchorMedian(), largeRuns.oursMedian(), spread(largeRuns.ours).first,
                spread(largeRuns.ours).second, largeRuns.ratio(), largeRuns.ratioLow(), largeRuns.ratioHigh(),
                rounds);
    std::printf("new_space: ordinary app, 7 files, %.0f MB; plain build %.3f s, Create Space to ready %.3f s "
                "(%.3f to %.3f; aim at most 0.150 s), ratio %.2f (%.2f to %.2f); medians of %d rounds\n",
                double(bench::kSmallBundleBytes) / 1e6, smallRuns.anchorMedian(), smallRuns.oursMedian(),
                spread(smallRuns.ours).first, spread(smallRuns.ours).second, smallRuns.ratio(),
                smallRuns.ratioLow(), smallRuns.ratioHigh(), rounds);
    fs::remove_all(*folder);
    return 0;
}
