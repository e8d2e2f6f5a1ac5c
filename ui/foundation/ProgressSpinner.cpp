/*
 * Advances a step counter on a timer and repaints, leaving the spokes themselves to the shared
 * drawing helper. The show and hide events alone start and stop the timer, so a spinner that has
 * not been shown yet is idle.
 */
#include "ui/foundation/ProgressSpinner.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <cmath>
#include <QPainter>

namespace ovl {

ProgressSpinner::ProgressSpinner(qreal diameter, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_diameter(diameter)
{
    // A fractional diameter is rounded up for the widget only: 14.5 gives a side of 15, with the
    // spinner still drawn 14.5 across in the middle.
    const int side = static_cast<int>(std::ceil(diameter));
    setFixedSize(side, side);
    setAccessibleName(QStringLiteral("In progress"));
    m_timer.setInterval(kStepMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        update();
    });
}

void ProgressSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Drawing::paintSpinner(painter, QPointF(width() / 2.0, height() / 2.0), m_diameter,
                          Palette::secondaryText(), m_step, kSpokes);
}

void ProgressSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void ProgressSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

} // namespace ovl
