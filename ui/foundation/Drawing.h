#pragma once

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

class QPainter;

// Small drawing helpers shared by the views. Lengths are points (device-independent
// pixels).
namespace ovl::Drawing {

// The interface font at `points` in `weight`. There is no rounded design on this
// desktop; views that ask for one get the same face.
QFont systemFont(qreal points, QFont::Weight weight);
// The desktop's fixed-width face at `points` device-independent pixels, sized as
// systemFont sizes the interface's face.
QFont monospacedFont(qreal points);

// A rounded rectangle; a radius of half the shorter side makes a capsule.
QPainterPath roundedRect(const QRectF& rect, qreal radius);
QPainterPath capsule(const QRectF& rect);

// A border of `width` drawn inside the edge of a rounded rectangle.
void strokeInside(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal width);

// A soft shadow of a rounded rectangle, `offset` below it and blurred by about
// `blur` points.
void drawShadow(QPainter& painter, const QRectF& rect, qreal radius, const QColor& color, qreal blur,
                QPointF offset);

// A soft shadow of a circle.
void drawCircleShadow(QPainter& painter, const QRectF& circle, const QColor& color, qreal blur,
                      QPointF offset);

// The spokes of an activity spinner `diameter` points across, centred on `centre`;
// the spoke at `step` (of `spokes`) is darkest, the ones behind it fade.
void paintSpinner(QPainter& painter, QPointF centre, qreal diameter, const QColor& color, int step,
                  int spokes = 8);

// `color` with its opacity multiplied by `opacity`.
QColor withOpacity(QColor color, qreal opacity);

} // namespace ovl::Drawing
