#include "ui/foundation/FoundationAccessibility.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QWidget>

namespace ovl {

namespace {

// Present to the toolkit, but marked invisible so that readers skip it.
class DecorationAccessible : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// A scroll area as the toolkit presents it (its viewport, then the bars that show
// and the corner), but reached by index only within the children there are now.
// The toolkit's own version does not check the index: a bar that hides as a page
// redraws itself shortens the list under a reader that counted it a moment before,
// and the reader's next request read past its end and crashed the program.
class ScrollAreaAccessible : public QAccessibleWidget {
public:
    explicit ScrollAreaAccessible(QAbstractScrollArea* area) : QAccessibleWidget(area, QAccessible::Client) {}

    int childCount() const override { return int(children().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QWidgetList list = children();
        if (index < 0 || index >= list.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(list.at(index));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || !child->object() || !child->object()->isWidgetType())
            return -1;
        return int(children().indexOf(static_cast<QWidget*>(child->object())));
    }

private:
    QWidgetList children() const
    {
        const auto* area = static_cast<const QAbstractScrollArea*>(widget());
        QWidgetList list;
        if (QWidget* viewport = area->viewport())
            list.append(viewport);
        for (const QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            if (bar && bar->isVisible() && bar->parentWidget())
                list.append(bar->parentWidget());
        if (QWidget* corner = area->cornerWidget(); corner && corner->isVisible())
            list.append(corner);
        return list;
    }
};

// A button as the toolkit presents it, except that every action a reader offers on it
// clicks it. The toolkit's "toggle" on a checkable button only flips its check mark,
// without the click the views act on: a reader's toggle of a lock method, a colour or
// the Grid/List choice showed it chosen and chose nothing.
class ButtonAccessible : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button) {}

    QAccessible::Role role() const override
    {
        if (!button()->isCheckable())
            return QAccessible::Button;
        return button()->autoExclusive() ? QAccessible::RadioButton : QAccessible::CheckBox;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QAbstractButton* b = button();
        state.checkable = b->isCheckable();
        state.checked = b->isChecked();
        if (const auto* box = qobject_cast<const QCheckBox*>(b); box && !b->isChecked())
            state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        state.pressed = b->isDown();
        if (const auto* push = qobject_cast<const QPushButton*>(b))
            state.defaultButton = push->isDefault();
        return state;
    }

    QString text(QAccessible::Text which) const override
    {
        QString text;
        if (which == QAccessible::Name) {
            text = widget()->accessibleName();
            if (text.isEmpty())
                text = QString(button()->text()).remove(QLatin1Char('&'));
        }
        return text.isEmpty() ? QAccessibleWidget::text(which) : text;
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (button()->isCheckable() ? toggleAction() : pressAction());
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override
    {
        if (action != pressAction() && action != toggleAction())
            return QAccessibleWidget::doAction(action);
        if (widget()->isEnabled())
            button()->click();
    }

private:
    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

// A button the toolkit would present with its own button interface: one without a
// menu of its own (those keep the toolkit's, which opens the menu).
QAbstractButton* plainButton(const QString& className, QObject* object)
{
    static const QStringList buttonClasses{QStringLiteral("QAbstractButton"), QStringLiteral("QPushButton"),
                                           QStringLiteral("QToolButton"), QStringLiteral("QCheckBox"),
                                           QStringLiteral("QRadioButton")};
    if (!buttonClasses.contains(className))
        return nullptr;
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (!button)
        return nullptr;
    if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->menu())
        return nullptr;
    if (const auto* tool = qobject_cast<const QToolButton*>(button); tool && tool->menu())
        return nullptr;
    return button;
}

QAccessibleInterface* foundationInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (QAbstractButton* button = plainButton(className, object))
        return new ButtonAccessible(button);
    if (className == QLatin1String("ovl::SectionLabel") || className == QLatin1String("ovl::PageHeader"))
        return new QAccessibleWidget(widget, QAccessible::Heading);
    // A page's header is read as one heading, its title and subtitle together.
    if (className == QLatin1String("QLabel") && widget->parentWidget() &&
        widget->parentWidget()->inherits("ovl::PageHeader"))
        return new DecorationAccessible(widget);
    if (className == QLatin1String("ovl::SquareImageView") || className == QLatin1String("ovl::IconTile") ||
        className == QLatin1String("ovl::RunningDot"))
        return new DecorationAccessible(widget);
    // Reached only for scroll areas no more particular class describes.
    if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea"))
        return new ScrollAreaAccessible(static_cast<QAbstractScrollArea*>(widget));
    return nullptr;
}

} // namespace

void installFoundationAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(foundationInterface);
        return true;
    }();
    (void)installed;
}

} // namespace ovl
