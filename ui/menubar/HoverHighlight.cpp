/*
 * Keeps one hover flag for a target widget by filtering its events. Enter sets the flag, a change
 * of it requests a repaint, and the paint event then draws the wash ahead of the target's own
 * painting.
 */
#include "ui/menubar/HoverHighlight.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace ovl {

HoverHighlight::HoverHighlight(QWidget* target) : QObject(target), m_target(target)
{
    target->installEventFilter(this);
}

QColor HoverHighlight::fill(bool hovered, const QColor& primary)
{
    if (!hovered)
        return Qt::transparent;
    return Drawing::withOpacity(primary, 0.07);
}

bool HoverHighlight::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Enter:
            setHovered(true);
            break;
        case QEvent::Leave:
        // Hiding counts as leaving, so a row hidden under the pointer does not return highlighted.
        case QEvent::Hide:
            setHovered(false);
            break;
        case QEvent::Paint:
            // Runs before the widget paints its content, so the wash lies beneath it.
            paintBackground();
            break;
        default:
            break;
        }
    }
    // The base class returns false, so the target still handles the event itself.
    return QObject::eventFilter(watched, event);
}

void HoverHighlight::setHovered(bool hovered)
{
    if (m_hovered == hovered)
        return;
    m_hovered = hovered;
    m_target->update();
}

void HoverHighlight::paintBackground()
{
    if (!m_hovered)
        return;
    // This painter ends with the function, before the target opens its own on the same widget.
    QPainter painter(m_target);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(m_target->rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill(true, Palette::text()));
}

} // namespace ovl
