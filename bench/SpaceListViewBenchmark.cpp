// How the main window's Space list copes with 1,000 Spaces: how long it takes to
// show, to refilter on a search keystroke, and to scroll a screen. With
// --grab <folder> it saves, instead, pictures of the list of a dozen Spaces in every
// state (grid and table, light and dark, banners, the first-run page) for a person
// to look at.

#include "BenchSpaces.h"
#include "Figures.h"

#include "builder/SpaceBuilder.h"
#include "model/preferences/Preferences.h"
#include "model/PreferenceValues.h"
#include "services/LinkRouter.h"
#include "state/AppState.h"
#include "state/BuildCommands.h"
#include "ui/foundation/Appearance.h"
#include "ui/navigation/MainUIState.h"
#include "ui/spaces/SpaceActions.h"
#include "ui/spaces/SpaceGridView.h"
#include "ui/spaces/SpacesContentView.h"
#include "ui/spaces/SpaceTableView.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace ovl;
using bench::median;
using bench::millisecondsSince;
using Clock = bench::BenchClock;

namespace {

// Each turn handles the events pending at that moment, and handling them may post more, such as a
// layout that asks for a paint, so one turn may not be enough. The timed sections below call this
// too, so its cost is part of their figures.
void settle()
{
    for (int turn = 0; turn < 3; ++turn)
        QApplication::processEvents();
}

// A dozen Spaces in the states a list shows: running and stopped, muted, locked,
// outdated, building, failed, with hot keys and long names.
std::vector<Space> dozen()
{
    // Name and source app of each Space, matched by position with the colours below. Both tables
    // need a row for each Space made: raising the count passed to makeSpaces() without adding rows
    // would read past their ends.
    const char* names[][2] = {{"Work", "Slack"},
                              {"Personal", "Slack"},
                              {"Client", "Claude"},
                              {"Research", "Claude"},
                              {"Home", "Notion"},
                              {"Team wiki", "Notion"},
                              {"Side project with a very long name", "Codex"},
                              {"Ops", "Codex"},
                              {"Design", "Figma"},
                              {"Family", "WhatsApp"},
                              {"Support", "Zoom"},
                              {"Archive", "Chromium"}};
    const char* colors[] = {"E5484D", "3B8FD9", "30A46C", "F76B15", "8E4EC6", "E93D82",
                            "12A594", "FFB224", "6E56CF", "0090FF", "D6409F", "889096"};
    std::vector<Space> spaces = bench::makeSpaces(12);
    for (std::size_t i = 0; i < spaces.size(); ++i) {
        Space& space = spaces[i];
        space.name = names[i][0];
        space.source.name = names[i][1];
        // Spaces of one app share its bundle ID and path: Work and Personal both get
        // "com.example.slack" and "/Applications/Slack.app".
        space.source.bundleID = "com.example." + QString::fromLatin1(names[i][1]).toLower().toStdString();
        space.source.path = "/Applications/" + std::string(names[i][1]) + ".app";
        space.colorHex = colors[i];
        // Cleared for all, so that only the Spaces picked out below carry a hot key or a lock.
        space.hotKey.reset();
        space.lock.reset();
        // Spaces 0, 3, 6 and 9 have no last opening; the others lie five hours apart by position,
        // from 5 hours ago for Space 1 to 55 for Space 11.
        space.lastOpenedAt =
            i % 3 == 0 ? std::nullopt : std::optional<Date>(currentDate() - std::chrono::hours(i * 5));
    }
    // The states go by position, and grab() adds its own to Spaces 3 to 8 in the same way, so
    // reordering the names moves the states to other Spaces.
    spaces[0].hotKey = KeyCombo{18, 0x900, "1"};
    spaces[1].mutedUntil = kDistantFuture;
    spaces[2].lock = SpaceLock{};
    spaces[2].lock->enabled = true;
    // Half of the outdated state: grab() reports the stamp "new" for these two apps, which differs
    // from "old". Both Spaces must come from makeSpaces() with a build.
    spaces[3].build->sourceStamp = "old";
    spaces[4].build->sourceStamp = "old";
    return spaces;
}

// One state and one view serve both colour schemes, so whatever a pass sets must be replaced or
// cleared before the next pass takes its pictures.
int grab(const QString& folder)
{
    QDir().mkpath(folder);
    AppState state;
    MainUIState ui;
    SpacesContentView content(ui, SpaceActions::forWindow(state, ui));
    content.resize(1040, 760);
    content.show();

    const auto save = [&](const char* name) {
        // Changes made just before the call must reach the widgets first, or the picture would
        // show the state before them.
        settle();
        const QString file = folder + "/" + name + ".png";
        content.grab().save(file);
        std::printf("%s\n", qPrintable(file));
    };
    for (const AppearanceMode mode : {AppearanceMode::Light, AppearanceMode::Dark}) {
        const char* scheme = mode == AppearanceMode::Light ? "light" : "dark";
        applyAppearance(mode);
        state.setSpaces({});
        // The text behind qPrintable() lives only until the end of the full statement, so the name
        // is built inside the call and not kept in a variable.
        save(qPrintable(QStringLiteral("empty-library-%1").arg(scheme)));

        const std::vector<Space> spaces = dozen();
        // The local copy stays in use because the calls below address Spaces by the IDs and paths
        // of this very set.
        state.setSpaces(spaces);
        // Stamps are keyed by app path, not by Space, and Spaces 2 and 5 come from the same two
        // apps.
        state.setSourceStamps({{spaces[3].source.path, "new"}, {spaces[4].source.path, "new"}});
        state.buildCommands().setBuildStates({{spaces[5].id, BuildState::building(BuildStep::copy)},
                                              {spaces[6].id, BuildState::failed("failed", "")}});
        state.setMissingSources({spaces[7].id});
        ui.setSelection({spaces[1].id, spaces[8].id});
        state.prefs().setViewMode(SpaceViewMode::Grid);
        save(qPrintable(QStringLiteral("grid-%1").arg(scheme)));
        state.prefs().setViewMode(SpaceViewMode::List);
        save(qPrintable(QStringLiteral("table-%1").arg(scheme)));
        state.prefs().setViewMode(SpaceViewMode::Grid);
        // No Space has this text in its name, so the page for a search without results shows, here
        // in the grid mode set just above.
        ui.setSearch("nothing like it");
        save(qPrintable(QStringLiteral("no-match-%1").arg(scheme)));
        // Without this the dark pass would take its empty-library picture with the search still
        // set.
        ui.setSearch("");
        state.setSourceStamps({});
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir root;
    // Set before the application and AppState exist, so that neither starts out with the user's
    // own folders. The temporary folder is declared first and so is removed last, after both are
    // gone.
    qputenv("OVL_ROOT", root.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toUtf8());
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    // Position 0 is the program itself, and -1 means not given. With --grab as the last word there
    // is no folder, and the benchmark runs instead.
    if (const auto at = arguments.indexOf(QStringLiteral("--grab")); at > 0 && at + 1 < arguments.size())
        return grab(arguments[at + 1]);

    constexpr int kCount = 1000, kRounds = 15;
    AppState state;
    state.setSpaces(bench::makeSpaces(kCount));
    MainUIState ui;

    std::vector<double> shows;
    // The view is built anew each round, over the same state. Its destruction at the end of the
    // round falls after the clock is read and is not counted.
    for (int round = 0; round < 5; ++round) {
        const auto start = Clock::now();
        SpacesContentView content(ui, SpaceActions::forWindow(state, ui));
        content.resize(1040, 760);
        content.show();
        settle();
        // A view that shows nothing would be quick to show, so an empty grid ends the run as a
        // failure instead of giving a good figure.
        if (!content.grid() || content.grid()->cards().empty()) {
            std::fprintf(stderr, "the grid shows no card\n");
            return 1;
        }
        shows.push_back(millisecondsSince(start));
    }

    SpacesContentView content(ui, SpaceActions::forWindow(state, ui));
    content.resize(1040, 760);
    content.show();
    settle();
    // A keystroke: the list refiltered and the grid's cards laid out anew, then, apart,
    // the content painted as it now stands.
    std::vector<double> keystrokes, keystrokePaints;
    // Typing up to "space 12", one character deleted, then the field cleared. Each text differs
    // from the one before, also from one round to the next, so no step sets the same search twice.
    // The last one leaves the full list for the scrolling. Ten texts in 15 rounds give 150
    // samples.
    const char* typed[] = {"s", "sp", "spa", "spac", "space", "space ", "space 1", "space 12", "space 1", ""};
    for (int round = 0; round < kRounds; ++round) {
        for (const char* text : typed) {
            auto start = Clock::now();
            ui.setSearch(text);
            settle();
            keystrokes.push_back(millisecondsSince(start));
            start = Clock::now();
            // repaint() paints before it returns, whereas update() would only queue the work and
            // leave it outside the measured time.
            content.repaint();
            keystrokePaints.push_back(millisecondsSince(start));
        }
    }

    std::vector<double> scrolls;
    QScrollBar* bar = content.grid()->verticalScrollBar();
    for (int round = 0; round < kRounds; ++round) {
        for (int step = 0; step < 20; ++step) {
            const auto start = Clock::now();
            // Even rounds go down and odd ones back up: 20 steps of 240 cover 4,800, from 0 to
            // 4,800 and back. The bar keeps its value within its range, so in a shorter list the
            // last steps would not move.
            bar->setValue(bar->value() + (round % 2 ? -240 : 240));
            settle();
            // Painting is counted in the scroll figure, while the keystrokes keep it apart.
            content.repaint();
            scrolls.push_back(millisecondsSince(start));
        }
    }
    std::printf("space list view, %d Spaces\n", kCount);
    std::printf("  show the grid:          %8.1f ms (median of 5; target 500 ms)\n", median(shows));
    // A real keystroke, through the field and the whole window: bench_search_keystroke.
    std::printf("  search set in-process:  %8.2f ms (median; worst %.2f)\n", median(keystrokes),
                *std::max_element(keystrokes.begin(), keystrokes.end()));
    std::printf("  painting after it:      %8.2f ms (median; worst %.2f)\n", median(keystrokePaints),
                *std::max_element(keystrokePaints.begin(), keystrokePaints.end()));
    std::printf("  scroll 240 points:      %8.2f ms (median; worst %.2f)\n", median(scrolls),
                *std::max_element(scrolls.begin(), scrolls.end()));
    // The target is only printed: a slow run still returns 0.
    return 0;
}
