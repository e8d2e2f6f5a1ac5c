#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class QMenu;

namespace ovl {

// One line of a menu built as data, so what a menu offers can be decided and checked
// apart from showing it: an item, a divider, or a submenu of further lines.
struct MenuEntry {
    enum class Kind { item, divider, submenu };

    Kind kind = Kind::item;
    QString title;
    bool enabled = true;
    // A toggle shown with a check mark when true; none: a plain item.
    std::optional<bool> checked;
    // Drawn in red: the item destroys something.
    bool destructive = false;
    std::function<void()> run;
    std::vector<MenuEntry> children;

    static MenuEntry item(QString title, std::function<void()> run);
    static MenuEntry divider();
    static MenuEntry submenu(QString title, std::vector<MenuEntry> children);
};

// The titles of the lines, a divider as "-" and a submenu's lines after its title
// indented by two blanks (tests and debugging).
QStringList menuOutline(const std::vector<MenuEntry>& entries);

// Adds the lines to `menu`; choosing an item runs it after the menu has closed, so
// nothing it does can pull the menu down under itself.
void populateMenu(QMenu& menu, const std::vector<MenuEntry>& entries);

} // namespace ovl
