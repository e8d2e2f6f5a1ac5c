/*
 * Turns a tree of MenuEntry values into a live QMenu, or into plain text lines. populateMenu sets
 * the shared style and then addEntries walks the tree, calling itself for submenus. The
 * destructive flag travels as a dynamic property on each item's QAction, which the style reads
 * back when it paints that item.
 */
#include "ui/foundation/MenuEntry.h"

#include "ui/foundation/Palette.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QTimer>

namespace ovl {

namespace {

constexpr auto kDestructiveProperty = "ovlDestructive";

// Draws the items that destroy something in the destructive colour; Qt's menus know
// no such role of their own.
class DestructiveItemStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        const auto* menu = qobject_cast<const QMenu*>(widget);
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element == CE_MenuItem && menu && item) {
            // The style option does not name its action, so it is found by position, from the
            // middle of the item's rectangle.
            const QAction* action = menu->actionAt(item->rect.center());
            if (action && action->property(kDestructiveProperty).toBool()) {
                // The option is const and belongs to the caller, so the colours are changed on a
                // copy.
                QStyleOptionMenuItem red(*item);
                for (auto role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
                    red.palette.setColor(role, Palette::red());
                QProxyStyle::drawControl(element, &red, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

QStyle* destructiveItemStyle()
{
    // Shared by every menu and kept for the application's life, over its own style.
    static QPointer<QStyle> style;
    // A QPointer turns null when its object is deleted, so a style destroyed meanwhile is made
    // anew here and not left dangling.
    if (!style)
        style = new DestructiveItemStyle;
    return style;
}

void addEntries(QMenu& menu, const std::vector<MenuEntry>& entries)
{
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::divider:
            menu.addSeparator();
            break;
        case MenuEntry::Kind::submenu: {
            QMenu* submenu = menu.addMenu(entry.title);
            submenu->setEnabled(entry.enabled);
            // A style set on a widget does not pass to its children, so each submenu needs it set
            // again.
            submenu->setStyle(destructiveItemStyle());
            addEntries(*submenu, entry.children);
            break;
        }
        case MenuEntry::Kind::item: {
            QAction* action = menu.addAction(entry.title);
            action->setEnabled(entry.enabled);
            // Tests whether a value is present, not what it is: false still gives a checkable
            // item, shown without its mark.
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(*entry.checked);
            }
            action->setProperty(kDestructiveProperty, entry.destructive);
            // An empty function would throw when called, so such an item gets no connection. The
            // lambda holds its own copy of the function, so the entries need not outlive this
            // call.
            if (entry.run) {
                QObject::connect(action, &QAction::triggered, action, [run = entry.run] {
                    // After the menu's own event handling: the action may delete the
                    // widget the menu was opened from.
                    QTimer::singleShot(0, QCoreApplication::instance(), run);
                });
            }
            break;
        }
        }
    }
}

// An item "A" followed by a submenu "B" holding "C" gives "A", "B", "  C".
void outline(const std::vector<MenuEntry>& entries, const QString& indent, QStringList& lines)
{
    for (const MenuEntry& entry : entries) {
        lines << indent + (entry.kind == MenuEntry::Kind::divider ? QStringLiteral("-") : entry.title);
        if (entry.kind == MenuEntry::Kind::submenu)
            outline(entry.children, indent + QStringLiteral("  "), lines);
    }
}

} // namespace

MenuEntry MenuEntry::item(QString title, std::function<void()> run)
{
    MenuEntry entry;
    entry.title = std::move(title);
    entry.run = std::move(run);
    return entry;
}

MenuEntry MenuEntry::divider()
{
    MenuEntry entry;
    entry.kind = Kind::divider;
    return entry;
}

MenuEntry MenuEntry::submenu(QString title, std::vector<MenuEntry> children)
{
    MenuEntry entry;
    entry.kind = Kind::submenu;
    entry.title = std::move(title);
    entry.children = std::move(children);
    return entry;
}

QStringList menuOutline(const std::vector<MenuEntry>& entries)
{
    QStringList lines;
    outline(entries, {}, lines);
    return lines;
}

// Lines are appended after those already in the menu; nothing is cleared, so filling the same menu
// twice shows them twice.
void populateMenu(QMenu& menu, const std::vector<MenuEntry>& entries)
{
    menu.setStyle(destructiveItemStyle());
    addEntries(menu, entries);
}

} // namespace ovl
