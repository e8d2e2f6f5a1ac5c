// How long the New Space sheet takes from the click on "Create Space" to its ready
// page, for an app of 500 MB, against a plain build of the same app by the builder
// in the same run and on the same file system. The aim: at most 1.3 times the plain
// build. The first argument names the folder to work in (default: the system's
// temporary folder). Runs without a display.

#include "LargeBundle.h"
#include "WorkingFolder.h"

#include "builder/AppInspector.h"
#include "builder/SpaceBuilder.h"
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
    plan.space.name = "Plain " + std::to_string(round);
    plan.space.colorHex = "3B8FD9";
    plan.space.source = {app.bundleID, app.name, app.url.string(), app.displayVersion()};
    plan.space.folderName = "Large-Plain-" + std::to_string(round);
    plan.space.cliSlug = "plain-" + std::to_string(round);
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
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

    const fs::path bundle = bench::makeLargeBundle(*folder / "Source");
    const AppInfo app = AppInspector::inspect(bundle);
    AppState state;
    state.prefs().setAutoUpdateSpaces(false);

    // Alternate the two, so neither profits from going second; the median of three
    // rounds each, since other work on the machine slows single rounds down.
    std::vector<double> plain, sheet;
    try {
        for (int round = 0; round < 3; ++round) {
            plain.push_back(plainBuild(app, round));
            sheet.push_back(sheetBuild(state, app));
            if (sheet.back() < 0) {
                std::fprintf(stderr, "new_space: the sheet's build failed\n");
                fs::remove_all(*folder);
                return 1;
            }
        }
    } catch (const BuildError& error) {
        std::fprintf(stderr, "%s\n%s\n", error.what(), error.log().c_str());
        fs::remove_all(*folder);
        return 1;
    }
    const double plainMedian = median(plain);
    const double sheetMedian = median(sheet);
    std::printf("new_space: %.0f MB app; plain build %.3f s, Create Space to ready %.3f s (medians of %zu), "
                "ratio %.2f (aim at most 1.30)\n",
                bench::kLargeBundleFolders * bench::kLargeBundleFilesPerFolder *
                    double(bench::kLargeBundleFileBytes) / 1e6,
                plainMedian, sheetMedian, plain.size(), sheetMedian / plainMedian);
    fs::remove_all(*folder);
    return 0;
}
