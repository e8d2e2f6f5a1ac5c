#pragma once

#include "ui/navigation/MainUIState.h"

#include <functional>

namespace ovl {

class AppState;

// What the main window's content works with: the application state, the window's
// navigation state, and what it asks of the other windows, which sit above it.
struct MainViewContext {
    AppState& state;
    MainUIState& ui;
    // Fills the support form with the draft and brings its window to the front.
    std::function<void(SupportDraft)> showSupport;
    // Shows the Space selected in the main window.
    std::function<void(const Uuid&)> revealSpace;
};

} // namespace ovl
