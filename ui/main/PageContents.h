#pragma once

#include "ui/main/MainViewContext.h"
#include "ui/navigation/AppPage.h"

class QWidget;

namespace ovl {

// The one place that knows what each page of the catalogue holds: a new widget for
// the page, with its initial state, each time the page is shown.
QWidget* makePageContent(AppPage page, const MainViewContext& context);

} // namespace ovl
