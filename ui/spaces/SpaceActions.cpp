/*
 * Builds the callbacks through which lists of Spaces act on a main window. The overload taking the
 * state makes a context that raises and deselects, then hands it to the other, which adds the two
 * sheet openers. Those callbacks hold `ui` by reference, so it must outlive the result and its
 * copies.
 */
#include "ui/spaces/SpaceActions.h"

#include "ui/foundation/Dialogs.h"
#include "ui/navigation/MainUIState.h"

#include <QApplication>
#include <QWidget>

namespace ovl {

SpaceActions SpaceActions::forWindow(AppState& state, MainUIState& ui)
{
    ActionContext context{state, Dialogs::system()};
    // The lists live in the main window; showing it is raising it.
    context.showMain = [] {
        if (QWidget* window = QApplication::activeWindow())
            window->raise();
    };
    context.deselect = [&ui](const std::vector<Uuid>& ids) {
        // Edits a copy and sets it once; ids that are not selected change nothing.
        std::set<Uuid> selection = ui.selection();
        for (const Uuid& id : ids)
            selection.erase(id);
        ui.setSelection(std::move(selection));
    };
    return forWindow(std::move(context), ui);
}

SpaceActions SpaceActions::forWindow(ActionContext context, MainUIState& ui)
{
    SpaceActions actions{std::move(context), {}, {}};
    actions.editSet = [&ui](std::optional<Uuid> setID, std::vector<Uuid> spaceIDs,
                            std::optional<std::string> name) {
        ui.setShowsWelcome(false);
        ui.setEditSet(SetEditRequest{Uuid::random(), setID, std::move(spaceIDs), std::move(name)});
    };
    actions.newSpace = [&ui](std::optional<AppInfo> app) {
        ui.setShowsWelcome(false);
        NewSpaceRequest request;
        request.app = std::move(app);
        ui.setNewSpace(std::move(request));
    };
    return actions;
}

} // namespace ovl
