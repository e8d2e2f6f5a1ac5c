/*
 * Turns the window's context into the action bundles and views of the detail column. The Space
 * list and the inspector both get their actions from spaceActions, so a command behaves alike in
 * either. Set editing is routed through the navigation state as a request.
 */
#include "ui/main/DetailColumns.h"

#include "state/AppState.h"
#include "ui/inspector/InspectorContainer.h"
#include "ui/sets/SetBar.h"
#include "ui/spaces/SpacesContentView.h"

namespace ovl {

SpaceActions spaceActions(const MainViewContext& context)
{
    return SpaceActions::forWindow(context.actionContext(), context.ui);
}

SetActions setActions(const MainViewContext& context)
{
    MainUIState& ui = context.ui;
    // Within the main window a Set's "Edit Set…" asks for the editor directly.
    const SetActions::EditSet editSet = [&ui](std::optional<Uuid> setID, std::vector<Uuid> spaceIDs,
                                              std::optional<std::string> name) {
        // A fresh ID tells two requests apart even when they name the same Set.
        ui.setEditSet(SetEditRequest{Uuid::random(), setID, std::move(spaceIDs), std::move(name)});
    };
    return SetActions{context.state, ui, editSet, {}};
}

SpacesContentView* makeSpacesContent(const MainViewContext& context, QWidget* parent)
{
    auto* content = new SpacesContentView(context.ui, spaceActions(context), parent);
    // The factory outlives this call, so it holds its own copy of the actions and does not refer
    // to `context`.
    content->setSetBarFactory([actions = setActions(context)](const SpaceSet& set, QWidget* barParent) {
        return new SetBar(actions, set, barParent);
    });
    return content;
}

QWidget* makeInspector(const MainViewContext& context, QWidget* parent)
{
    return new InspectorContainer(spaceActions(context), context.ui, context.showSupport, parent);
}

} // namespace ovl
