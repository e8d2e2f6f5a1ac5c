/*
 * Draws a three by three grid of dots and turns a left-button drag across it into a pattern
 * string. Mouse events feed positions to a PatternPath, which holds the visited dots, while the
 * pad keeps the finger position for the loose end of the line. Each change requests a repaint, and
 * releasing the button ends the path and emits the result.
 */
#include "ui/lock/PatternPad.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ovl {

PatternPad::PatternPad(const QColor& tint, qreal side, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_tint(tint), m_side(side)
{
    setFixedSize(int(side), int(side));
    setAccessibleName("Pattern grid. Drag through the dots.");
    setCursor(Qt::CrossCursor);
}

void PatternPad::clear()
{
    m_path.clear();
    m_finger.reset();
    update();
}

QPointF PatternPad::dotCenter(int dot) const
{
    // PatternPath also receives this side length when tracking, so the drawn dots and the tracked
    // ones share one geometry.
    const auto [x, y] = PatternPath::centerOf(dot, m_side);
    return {x, y};
}

void PatternPad::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF plate(0, 0, m_side, m_side);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::subtleFill());
    painter.drawPath(Drawing::roundedRect(plate, 16));
    Drawing::strokeInside(painter, plate, 16, Palette::border(), 1);

    const auto& dots = m_path.dots();
    if (!dots.empty()) {
        QPainterPath line(dotCenter(dots.front()));
        for (std::size_t i = 1; i < dots.size(); ++i)
            line.lineTo(dotCenter(dots[i]));
        // The finger position exists only during a drag, so a finished or cleared pattern has no
        // loose end.
        if (m_finger)
            line.lineTo(*m_finger);
        QPen pen(Drawing::withOpacity(m_tint, 0.65), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        // The plate's brush is still set here, and drawPath would fill the area the line encloses.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(line);
    }
    // Drops the line's wide pen, which would otherwise outline every dot.
    painter.setPen(Qt::NoPen);
    for (int dot = 0; dot < 9; ++dot) {
        const QPointF centre = dotCenter(dot);
        const bool visited = std::find(dots.begin(), dots.end(), dot) != dots.end();
        // The faint halo goes first so that the solid dot lies on top of it.
        if (visited) {
            painter.setBrush(Drawing::withOpacity(m_tint, 0.18));
            painter.drawEllipse(centre, 22, 22);
            painter.setBrush(m_tint);
            painter.drawEllipse(centre, 10, 10);
        } else {
            painter.setBrush(Drawing::withOpacity(Palette::secondaryText(), 0.4));
            painter.drawEllipse(centre, 7, 7);
        }
    }
}

void PatternPad::track(QPointF point)
{
    m_finger = point;
    m_path.track(point.x(), point.y(), m_side);
    update();
}

void PatternPad::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Each press starts a new pattern, and the pressed point is tracked at once, without waiting
    // for a move.
    m_path.clear();
    track(event->position());
}

void PatternPad::mouseMoveEvent(QMouseEvent* event)
{
    // A move event reports no single button, so the held ones are tested; hovering adds nothing.
    if (event->buttons() & Qt::LeftButton)
        track(event->position());
}

void PatternPad::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_finger.reset();
    const std::string pattern = m_path.finish();
    update();
    // An empty result is dropped without a signal, so listeners receive only non-empty patterns.
    if (!pattern.empty())
        emit finished(QString::fromStdString(pattern));
}

} // namespace ovl
