/*
 * Describes the main window's pictures and joins them with the sheet and window shots into the
 * full list. Building the list changes nothing on screen: the work sits in lambdas that `render`
 * calls later, once per scheme. The shots share one window and clean up by resetting it at the
 * start of `show` instead of in `done`, so the World has to outlive the list.
 */
#include "Shots.h"

#include "model/preferences/Preferences.h"
#include "ui/main/MainView.h"
#include "ui/navigation/AppPage.h"

#include <QScrollArea>

namespace ovl::gallery {

namespace {

// A picture of the main window after `arrange` has set it up from its reset state.
Shot mainWindow(World& world, QString name, QString caption, std::function<void()> arrange)
{
    // Resetting first makes the result independent of the shot before. `done` keeps its empty
    // default.
    return Shot{std::move(name), std::move(caption), [&world, arrange = std::move(arrange)]() -> QWidget* {
                    world.resetMainWindow();
                    arrange();
                    return &world.window();
                }};
}

// The inspector's cards one under the other at their full height, as scrolling
// through them would show them.
QWidget* inspectorContent(World& world)
{
    QWidget* inspector = world.mainView().inspector();
    if (!inspector)
        return nullptr;
    // Hidden scroll areas are passed over. The content widget is returned, not the scroll area,
    // because grabbing it also draws the part that is scrolled out of view.
    for (QScrollArea* scroll : inspector->findChildren<QScrollArea*>())
        if (scroll->isVisible() && scroll->widget())
            return scroll->widget();
    return nullptr;
}

} // namespace

std::vector<Shot> mainWindowShots(World& world)
{
    // These references name objects owned by the World, so lambdas that capture them stay valid
    // after this function returns.
    MainUIState& ui = world.ui();
    Preferences& prefs = world.state().prefs();
    std::vector<Shot> shots{
        mainWindow(world, QStringLiteral("main-all-grid"),
                   QStringLiteral("All Spaces as a grid, nothing selected"), [] {}),
        mainWindow(world, QStringLiteral("main-all-grid-selected"),
                   QStringLiteral("All Spaces as a grid with one selected and its inspector"),
                   [&ui, &world] { ui.setSelection({world.space(0).id}); }),
        mainWindow(world, QStringLiteral("main-all-grid-no-inspector"),
                   QStringLiteral("All Spaces as a grid with the inspector hidden"),
                   [&ui] { ui.setShowsInspector(false); }),
        mainWindow(world, QStringLiteral("main-all-table"),
                   QStringLiteral("All Spaces as a table, one selected"),
                   [&ui, &prefs, &world] {
                       prefs.setViewMode(SpaceViewMode::List);
                       ui.setSelection({world.space(1).id});
                   }),
        mainWindow(world, QStringLiteral("main-multiple-selected"),
                   QStringLiteral("Two Spaces selected: the inspector's bulk actions"),
                   [&ui, &world] {
                       ui.setSelection({world.space(0).id, world.space(2).id});
                   }),
        mainWindow(world, QStringLiteral("main-running"),
                   QStringLiteral("The Running list while nothing runs"),
                   [&ui] { ui.setSidebar(SidebarItem::running()); }),
        mainWindow(world, QStringLiteral("main-app"), QStringLiteral("The Spaces of one app"),
                   [&ui, &world] { ui.setSidebar(SidebarItem::app(world.space(0).source.bundleID)); }),
        mainWindow(world, QStringLiteral("main-set"), QStringLiteral("A Set's Spaces under its bar"),
                   [&ui, &world] { ui.setSidebar(SidebarItem::set(world.set().id)); }),
        mainWindow(world, QStringLiteral("main-search-no-results"),
                   QStringLiteral("A search that finds nothing"), [&ui] { ui.setSearch("zzz"); }),
        Shot{QStringLiteral("inspector-cards"),
             QStringLiteral("The inspector of one Space, every card at full height"),
             [&world, &ui] {
                 // Does its own reset, as `mainWindow` would return the whole window instead of
                 // the inspector's content.
                 world.resetMainWindow();
                 ui.setSelection({world.space(3).id});
                 // The selection has to reach the inspector before its content is looked up; the
                 // `settle` in `render` comes only after `show` has returned.
                 settle();
                 return inspectorContent(world);
             }},
    };
    for (AppPage page : kAllAppPages) {
        // The raw value becomes part of the file name, as in "page-lock", so it has to keep to the
        // characters a shot's name allows.
        const QString raw = QString::fromUtf8(rawValue(page).data(), qsizetype(rawValue(page).size()));
        // `page` is captured by value because the loop variable is gone by the time the lambda
        // runs.
        shots.push_back(mainWindow(world, QStringLiteral("page-") + raw,
                                   QStringLiteral("The %1 page").arg(QString::fromUtf8(title(page).data())),
                                   [&ui, page] { ui.setSidebar(SidebarItem::page(page)); }));
    }
    return shots;
}

// The order here is the order of the `--list` output and of the sections on the index page.
std::vector<Shot> allShots(World& world)
{
    std::vector<Shot> shots = mainWindowShots(world);
    // The vector `part` returns lives until the inner loop ends, so its shots can be moved out.
    for (auto* part : {&sheetShots, &windowShots})
        for (Shot& shot : part(world))
            shots.push_back(std::move(shot));
    return shots;
}

} // namespace ovl::gallery
