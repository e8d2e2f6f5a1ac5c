/*
 * Paints a check box from a style option alone, keeping no state between calls. paint() reduces
 * the option's flags to a few booleans, fits a square into the rectangle, then draws either an
 * accent fill with a mark or a framed empty box.
 */
#include "ui/foundation/CheckBoxLook.h"

#include "ui/foundation/ColorScheme.h"
#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

namespace ovl::CheckBoxLook {
namespace {

constexpr qreal kRadius = 4;
constexpr qreal kFrameWidth = 1.5;

// The frame of an empty box: the box's text colour, faded enough to stay quiet beside
// the label yet clear against either background.
QColor frameColor(const QStyleOption& box, bool hovered)
{
    return Drawing::withOpacity(box.palette.color(QPalette::Text), hovered ? 0.7 : 0.5);
}

// The points are fractions of the box, so the tick scales with it: in a box of side 20 at the
// origin it runs from (4.8, 10.4) through (8.4, 14) to (15.2, 6.4).
QPainterPath tick(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.24, r.top() + r.height() * 0.52);
    path.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.70);
    path.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
    return path;
}

QPainterPath dash(const QRectF& r)
{
    QPainterPath path;
    path.moveTo(r.left() + r.width() * 0.27, r.center().y());
    path.lineTo(r.right() - r.width() * 0.27, r.center().y());
    return path;
}

} // namespace

void paint(QPainter& painter, const QStyleOption& box)
{
    const QStyle::State state = box.state;
    const bool on = state & QStyle::State_On;
    const bool partly = state & QStyle::State_NoChange;
    const bool enabled = state & QStyle::State_Enabled;
    const bool hovered = enabled && (state & QStyle::State_MouseOver);
    const bool pressed = enabled && (state & QStyle::State_Sunken);

    // The shorter side sets the size, so a rectangle that is not square still gets a square box,
    // centred in it.
    const qreal side = std::min(box.rect.width(), box.rect.height());
    QRectF shape(0, 0, side, side);
    shape.moveCenter(QRectF(box.rect).center());

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!enabled)
        painter.setOpacity(0.45);
    if (on || partly) {
        const QPainterPath fill = Drawing::roundedRect(shape, kRadius);
        // The scheme comes from the option's own window colour, not the application's, so the
        // accent fits the palette this box is drawn with.
        painter.fillPath(fill, Palette::accent(colorSchemeOf(box.palette.color(QPalette::Window))));
        if (pressed)
            painter.fillPath(fill, QColor(0, 0, 0, 40));
        // The stroke grows with the box but not below 1.6: a side of 16 gives 2, while a side of
        // 12 would give 1.5 and is raised.
        QPen pen(Qt::white, std::max<qreal>(1.6, side / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // When both state flags are set, the tick wins over the dash.
        painter.drawPath(on ? tick(shape) : dash(shape));
    } else {
        painter.fillPath(Drawing::roundedRect(shape, kRadius), box.palette.color(QPalette::Base));
        if (pressed)
            painter.fillPath(Drawing::roundedRect(shape, kRadius),
                             Drawing::withOpacity(box.palette.color(QPalette::Text), 0.1));
        Drawing::strokeInside(painter, shape, kRadius, frameColor(box, hovered || pressed), kFrameWidth);
    }
    painter.restore();
}

} // namespace ovl::CheckBoxLook
