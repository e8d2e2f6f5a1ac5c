#include "ui/foundation/FoundationAccessibility.h"

#include <QAccessibleWidget>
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
