#pragma once

#include "ui/menubar/MenuBarPanel.h"

namespace ovl {

class AppState;
class WindowManager;

// What the menu-bar panel's controls open in the running program: the window
// manager's windows, pages and sheet, the switcher, the lock message to the copies,
// and quitting.
MenuBarPanel::Actions menuBarActions(AppState& state, WindowManager& windows);

} // namespace ovl
