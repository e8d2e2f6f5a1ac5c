#pragma once

#include "ui/main/MainViewContext.h"
#include "ui/sets/SetMenu.h"
#include "ui/spaces/SpaceActions.h"

class QWidget;

namespace ovl {

class SpacesContentView;

// What the window's lists act through: the program's user actions, with the Set
// editor and the New Space sheet asked for through the navigation state.
SpaceActions spaceActions(const MainViewContext& context);
SetActions setActions(const MainViewContext& context);

// The detail column's content while the sidebar selects a list of Spaces. It reads
// the navigation state itself (the sidebar's item, the search, the selection).
SpacesContentView* makeSpacesContent(const MainViewContext& context, QWidget* parent);

// The inspector column beside the Space list: the details of the selected Spaces.
QWidget* makeInspector(const MainViewContext& context, QWidget* parent);

} // namespace ovl
