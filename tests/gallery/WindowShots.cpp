/*
 * Builds the shots of the main window in its less usual states and of the windows and sheets
 * opened beside or over it. The main-window shots overwrite parts of the shared AppState, and
 * their second callback puts the sample data from `world` back, so a further change to the state
 * needs its own undoing there. The other widgets are created when their shot is taken and deleted
 * at its end, tracked by a QPointer that both callbacks share. `world` and its state are held by
 * reference and must outlive the list.
 */
#include "Shots.h"

#include "model/preferences/Preferences.h"
#include "state/BuildCommands.h"
#include "ui/foundation/SheetPresentation.h"
#include "ui/main/MainView.h"
#include "ui/menubar/MenuBarPanel.h"
#include "ui/menubar/PanelPopover.h"
#include "ui/models/SpaceListModel.h"
#include "ui/settings/AboutView.h"
#include "ui/settings/SupportView.h"
#include "ui/settings/WelcomeView.h"
#include "ui/switcher/SpaceSwitcherModel.h"
#include "ui/switcher/SpaceSwitcherPanel.h"
#include "ui/switcher/SpaceSwitcherView.h"

#include <QPointer>

#include <memory>

namespace ovl::gallery {

namespace {

// A window of its own made for the shot and gone after it; `make` builds it.
Shot ownWindow(QString name, QString caption, std::function<QWidget*()> make)
{
    // The shared_ptr lets the second callback see the window the first one made. The QPointer
    // inside turns null if the window is destroyed earlier by other means, and deleting null does
    // nothing, so it cannot be deleted twice.
    auto shown = std::make_shared<QPointer<QWidget>>();
    return Shot{std::move(name), std::move(caption),
                [shown, make = std::move(make)]() -> QWidget* {
                    *shown = make();
                    return *shown;
                },
                [shown] { delete shown->data(); }};
}

// The windows the gallery shows besides the main window share one list of Spaces.
struct Models {
    explicit Models(AppState& state) : spaces(state), switcher(spaces) {}

    // `switcher` is built from `spaces`, so it has to be declared after it: members are
    // initialised in this order and destroyed in reverse.
    SpaceListModel spaces;
    SpaceSwitcherModel switcher;
    SupportContext support;
};

} // namespace

std::vector<Shot> windowShots(World& world)
{
    // The callbacks that use the models share ownership of them, so the models are still there
    // while those windows are open.
    auto models = std::make_shared<Models>(world.state());
    AppState& state = world.state();
    // Kept apart from ownWindow(), which pictures the widget it deletes: here the main window is
    // pictured and just the sheet is deleted.
    auto welcome = std::make_shared<QPointer<WelcomeView>>();
    return {
        Shot{QStringLiteral("main-card-states"),
             QStringLiteral("Space cards: running, build failed, app missing, being made, needing a rebuild"),
             [&world, &state] {
                 world.resetMainWindow();
                 std::vector<Space> spaces = world.spaces();
                 // Each state falls on a Space of its own: index 1 failed, 2 being made, 3 with
                 // its app missing, 4 needing a rebuild. Index 0 stays as the sample has it. The
                 // list edited is a copy, so world.spaces() still holds the values to restore.
                 spaces[4].needsRebuild = true;
                 state.setSpaces(std::move(spaces));
                 state.buildCommands().setBuildStates(
                     {{world.space(1).id, BuildState::failed("The copy couldn’t be made.", {})},
                      {world.space(2).id, BuildState::building(BuildStep::copy)}});
                 state.setMissingSources({world.space(3).id});
                 return &world.window();
             },
             [&world, &state] {
                 state.buildCommands().setBuildStates({});
                 state.setMissingSources({});
                 state.setSpaces(world.spaces());
             }},
        Shot{QStringLiteral("main-table-card-states"), QStringLiteral("The same states in the table"),
             [&world, &state] {
                 world.resetMainWindow();
                 state.prefs().setViewMode(SpaceViewMode::List);
                 state.buildCommands().setBuildStates(
                     {{world.space(1).id, BuildState::failed("The copy couldn’t be made.", {})},
                      {world.space(2).id, BuildState::building(BuildStep::copy)}});
                 state.setMissingSources({world.space(3).id});
                 return &world.window();
             },
             [&state] {
                 state.buildCommands().setBuildStates({});
                 state.setMissingSources({});
             }},
        Shot{QStringLiteral("main-table-first-size"),
             QStringLiteral("The table beside the inspector at the window's first size: longer states "
                            "and times take a second line"),
             [&world, &state] {
                 world.resetMainWindow();
                 // WindowFitTest checks the table's columns at this same size.
                 world.window().resize(1120, 720);
                 state.prefs().setViewMode(SpaceViewMode::List);
                 std::vector<Space> spaces = world.spaces();
                 // Counted back from the present, so the wording does not depend on the day the
                 // picture is taken: 25 minutes gives "25 minutes ago", one of the texts long
                 // enough to need a second line.
                 spaces[0].lastOpenedAt = currentDate() - std::chrono::minutes(25);
                 spaces[3].lastOpenedAt = currentDate() - std::chrono::hours(23);
                 state.setSpaces(std::move(spaces));
                 state.buildCommands().setBuildStates(
                     {{world.space(1).id, BuildState::failed("The copy couldn’t be made.", {})},
                      {world.space(2).id, BuildState::building(BuildStep::copy)}});
                 world.ui().setSelection({world.space(4).id});
                 return &world.window();
             },
             [&world, &state] {
                 state.buildCommands().setBuildStates({});
                 state.setSpaces(world.spaces());
             }},
        Shot{QStringLiteral("main-empty-library"), QStringLiteral("The main window before the first Space"),
             [&world, &state] {
                 world.resetMainWindow();
                 // The Sets go before the Spaces, and the end callback brings them back after the
                 // Spaces, so the state at no point lists a Set while it has no Spaces.
                 state.setSets({});
                 state.setSpaces({});
                 return &world.window();
             },
             [&world, &state] {
                 state.setSpaces(world.spaces());
                 state.setSets({world.set()});
             }},
        ownWindow(QStringLiteral("tray-panel"), QStringLiteral("The tray icon's panel"),
                  [models] {
                      auto* popover = new PanelPopover;
                      popover->setContent(new MenuBarPanel(models->spaces, MenuBarPanel::Actions{}, [] {}));
                      // The panel opens below a 1×1 rectangle at x = 900 on the top edge, so no
                      // real tray icon is needed.
                      popover->showBelow(QRect(900, 0, 1, 1));
                      return popover;
                  }),
        ownWindow(QStringLiteral("switcher"), QStringLiteral("The Space switcher"),
                  [models, &state] {
                      std::vector<Uuid> offered;
                      for (const Space& space : state.spaces())
                          offered.push_back(space.id);
                      // The ids are gathered when the shot is taken, so the switcher offers the
                      // Spaces the state holds at that moment, in the same order. The model is
                      // filled before the view is built on it.
                      models->switcher.reset(std::move(offered));
                      auto* panel = new SpaceSwitcherPanel;
                      panel->setContentView(new SpaceSwitcherView(
                          models->switcher, state.prefs().switcherShortcut(), [] {}, [] {}));
                      panel->place();
                      panel->show();
                      return panel;
                  }),
        Shot{QStringLiteral("welcome"), QStringLiteral("The welcome sheet over the main window"),
             [&world, &state, welcome]() -> QWidget* {
                 world.resetMainWindow();
                 *welcome = new WelcomeView(
                     state, [] {}, &world.window());
                 // Presented as the welcome presenter does: framed over the dimmed window.
                 presentAsSheet(**welcome, &world.window());
                 (*welcome)->open();
                 // The sheet lies over the main window, so the window is what gets pictured;
                 // `welcome` only remembers what to delete afterwards.
                 return &world.window();
             },
             [welcome] { delete welcome->data(); }},
        ownWindow(QStringLiteral("support"), QStringLiteral("The Contact Support window"),
                  [models, &state] {
                      // The support context comes from the shared models and not from a local
                      // variable, since the window outlives this callback.
                      auto* window = new SupportView(state, models->support);
                      window->setWindowTitle(QStringLiteral("Contact Support"));
                      window->resize(620, 780);
                      window->show();
                      return window;
                  }),
        ownWindow(QStringLiteral("about"), QStringLiteral("The About window"),
                  [] {
                      // The callback ignores the draft it is given, so nothing in this window can
                      // lead on to the support window.
                      auto* window = new AboutView([](SupportDraft) {});
                      window->setWindowTitle(QStringLiteral("About Ombrivel"));
                      window->show();
                      return window;
                  }),
    };
}

} // namespace ovl::gallery
