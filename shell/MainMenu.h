#pragma once

#include <QMenuBar>

#include <memory>

namespace ovl {

class MenuActions;
class SetsMenu;

// The menu bar of the main window, built once: File, Edit, Go, Spaces, Window and
// Help, laid out as Linux desktops lay out theirs (Quit in File, Preferences in Edit,
// About in Help, no application menu). The Space Sets submenu is kept by `sets`.
std::unique_ptr<QMenuBar> makeMainMenu(MenuActions& actions, SetsMenu& sets);

} // namespace ovl
