#pragma once

#include "ui/main/MainViewContext.h"

class QWidget;

namespace ovl {

// The detail column's content while the sidebar selects a list of Spaces. It reads
// the navigation state itself (the sidebar's item, the search, the selection).
QWidget* makeSpacesContent(const MainViewContext& context, QWidget* parent);

// The inspector column beside the Space list: the details of the selected Spaces.
QWidget* makeInspector(const MainViewContext& context, QWidget* parent);

} // namespace ovl
