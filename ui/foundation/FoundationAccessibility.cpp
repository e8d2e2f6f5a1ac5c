#include "ui/foundation/FoundationAccessibility.h"

#include <QAbstractScrollArea>
#include <QAccessibleWidget>
#include <QScrollBar>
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

QAccessibleInterface* foundationInterface(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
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
