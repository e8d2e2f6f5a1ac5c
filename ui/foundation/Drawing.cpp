/*
 * Supplies fonts, rounded paths, borders, shadows and spinner spokes to painters that the callers
 * own. Nothing is kept between calls, and each function that sets a pen or brush does so between
 * save and restore, so the caller's painter comes back unchanged. Rounded shapes get their path
 * from roundedRect, which limits the radius, and fading goes through withOpacity.
 */
#include "ui/foundation/Drawing.h"

#include <QFontDatabase>

#include <algorithm>
#include <cmath>
#include <QPainter>
#include <QRadialGradient>

namespace ovl::Drawing {

QFont systemFont(qreal points, QFont::Weight weight)
{
    QFont font;
    // Points here are device-independent pixels; Qt's points are 1/72 inch at 96
    // logical dots per inch.
    font.setPointSizeF(points * 72.0 / 96.0);
    font.setWeight(weight);
    return font;
}

QFont monospacedFont(qreal points)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Taking the size from systemFont keeps one conversion for both faces: 12 becomes 9 in Qt's
    // points.
    font.setPointSizeF(systemFont(points, QFont::Normal).pointSizeF());
    return font;
}

QPainterPath roundedRect(const QRectF& rect, qreal radius)
{
    QPainterPath path;
    // A radius beyond half the shorter side is cut, so 15 on a 40 by 20 rectangle becomes 10. The
    // sides must not be negative, since std::clamp needs its lower bound not to exceed the upper.
    const qreal r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2);
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width)
{
    if (width <= 0 || color.alpha() == 0)
        return;
    // A pen straddles its path, so the path moves in by half the width and the corner radius
    // shrinks as much: width 2 on radius 7 strokes a path of radius 6, whose outer edge is the
    // original corner.
    const qreal inset = width / 2;
    QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedRect(rect.adjusted(inset, inset, -inset, -inset), std::max(0.0, radius - inset)));
    painter.restore();
}

void drawShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur,
                QPointF offset)
{
    if (color.alpha() == 0)
        return;
    painter.save();
    painter.setPen(Qt::NoPen);
    const QRectF moved = rect.translated(offset);
    if (blur <= 0) {
        painter.setBrush(color);
        painter.drawPath(roundedRect(moved, radius));
        painter.restore();
        return;
    }
    // Layers from the grown shape inwards add up to a ramp of opacity across the
    // blurred edge.
    const int steps = std::max(2, static_cast<int>(std::ceil(blur * 2)));
    const QColor layer = withOpacity(color, 1.0 / steps);
    painter.setBrush(layer);
    for (int i = 0; i < steps; ++i) {
        // Goes evenly from half the blur outside the shape to half inside: a blur of 4 makes 8
        // layers, from 2 down to -2. The minimum of 2 steps keeps the divisor above zero.
        const qreal grow = blur / 2 - blur * i / (steps - 1);
        painter.drawPath(roundedRect(moved.adjusted(-grow, -grow, grow, grow), radius + grow));
    }
    painter.restore();
}

void drawCircleShadow(QPainter& painter, const QRectF& circle, const QColor& color, qreal blur,
                      QPointF offset)
{
    if (color.alpha() == 0)
        return;
    const QRectF moved = circle.translated(offset);
    const qreal radius = moved.width() / 2;
    const qreal outer = radius + blur;
    QRadialGradient gradient(moved.center(), outer);
    // The colour holds up to this fraction and then fades to nothing at the rim: radius 10 with
    // blur 4 gives 6 / 14, about 0.43. A blur wider than the radius starts the fade at the centre.
    const qreal solid = std::max(0.0, (radius - blur) / outer);
    gradient.setColorAt(0, color);
    gradient.setColorAt(solid, color);
    gradient.setColorAt(1, withOpacity(color, 0));
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(moved.center(), outer, outer);
    painter.restore();
}

QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

void paintSpinner(QPainter& painter, QPointF centre, qreal diameter, const QColor& color, int step,
                  int spokes)
{
    const qreal radius = diameter / 2;
    QPen pen(color, std::max(1.0, diameter / 8), Qt::SolidLine, Qt::RoundCap);
    painter.save();
    for (int i = 0; i < spokes; ++i) {
        // Counts how far the spoke lies behind the current one; adding `spokes` keeps the
        // remainder from going negative for steps from 0 up. At step 2 of 8, spoke 2 has age 0 and
        // full opacity, spoke 3 has age 7 and a fifth of it. The division below needs at least two
        // spokes.
        const int age = (step - i + spokes) % spokes;
        pen.setColor(withOpacity(color, 1.0 - 0.8 * age / (spokes - 1)));
        painter.setPen(pen);
        const qreal angle = 2 * M_PI * i / spokes;
        // With y growing downward, angle 0 points up and rising indices go clockwise.
        const QPointF direction(std::sin(angle), -std::cos(angle));
        painter.drawLine(centre + direction * radius * 0.45, centre + direction * radius);
    }
    painter.restore();
}

} // namespace ovl::Drawing
