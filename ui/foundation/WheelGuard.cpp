#include "ui/foundation/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>

namespace ovl {
namespace {

bool takesTheWheel(const QWidget* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

// A scroll bar is a slider too, and scrolling is its job.
bool isGuarded(const QWidget* widget)
{
    return takesTheWheel(widget) && !widget->inherits("QScrollBar");
}

} // namespace

WheelGuard& WheelGuard::shared()
{
    static auto* guard = new WheelGuard; // lives as long as the application's widgets
    return *guard;
}

void WheelGuard::guard(QWidget* widget)
{
    if (!widget || !isGuarded(widget))
        return;
    if (widget->focusPolicy() == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(&shared());
}

void WheelGuard::release(QWidget* widget)
{
    if (widget)
        widget->removeEventFilter(&shared());
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Wheel || !widget || widget->hasFocus())
        return false;
    // Handed up the way Qt hands on a wheel event the control ignored: to the first
    // holder that takes it, a scroll area as a rule.
    auto* wheel = static_cast<QWheelEvent*>(event);
    for (QWidget* holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
        wheel->accept();
        if (QCoreApplication::sendEvent(holder, wheel) && wheel->isAccepted())
            return true;
        if (holder->isWindow())
            break;
    }
    wheel->ignore();
    return true;
}

} // namespace ovl
