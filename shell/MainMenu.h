#pragma once

#include <QMenuBar>

#include <memory>

namespace ovl {

class MenuActions;
class SetsMenu;

// The menu bar of the main window, built once: the application menu, then File,
// Edit, Go, Spaces, Window and Help. Keys follow the desktop's convention, Control
// where the Mac has Command. The Space Sets submenu is kept by `sets`.
std::unique_ptr<QMenuBar> makeMainMenu(MenuActions& actions, SetsMenu& sets);

} // namespace ovl
