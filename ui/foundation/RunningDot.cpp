/*
 * Paints a dot and, while running, a halo behind it whose size and opacity follow a looping
 * animation. The animation must run only when the dot is both running and visible, so the setter,
 * the show event and the hide event all defer to updatePulse() for that decision. The constructor
 * starts nothing, and a dot created as running begins to pulse when first shown.
 */
#include "ui/foundation/RunningDot.h"

#include "ui/foundation/FoundationAccessibility.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QEasingCurve>
#include <QPainter>

namespace ovl {

namespace {

// Ease-out: a cubic curve through (0.58, 1).
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

RunningDot::RunningDot(bool running, QWidget* parent) : SchemeAware<QWidget>(parent), m_running(running)
{
    installFoundationAccessibility();
    setFixedSize(static_cast<int>(kSide), static_cast<int>(kSide));
    // Grows and fades over the pulse, then jumps back and starts again.
    m_pulse.setStartValue(0.0);
    m_pulse.setEndValue(1.0);
    m_pulse.setDuration(kPulseMilliseconds);
    m_pulse.setLoopCount(-1);
    m_pulse.setEasingCurve(easeOut());
    connect(&m_pulse, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

RunningDot::Halo RunningDot::halo(qreal progress)
{
    // Progress outside 0 to 1 counts as the nearer end. Halfway, at 0.5, the scale is 0.8 and the
    // opacity 0.4; at 1 the halo is full size and fully transparent, which hides the jump back to
    // the start.
    const qreal p = std::clamp(progress, 0.0, 1.0);
    return {0.6 + 0.4 * p, 0.8 * (1 - p)};
}

QColor RunningDot::dotColor(bool running)
{
    return running ? Palette::running() : Drawing::withOpacity(Palette::secondaryText(), 0.35);
}

bool RunningDot::isPulsing() const
{
    return m_pulse.state() == QAbstractAnimation::Running;
}

void RunningDot::setRunning(bool running)
{
    m_running = running;
    updatePulse();
    update();
}

// Acts only on a change, so setting the same state again leaves a pulse in progress undisturbed.
void RunningDot::updatePulse()
{
    const bool pulse = m_running && isVisible();
    if (pulse && !isPulsing())
        m_pulse.start();
    else if (!pulse && isPulsing())
        m_pulse.stop();
}

void RunningDot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updatePulse();
}

void RunningDot::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updatePulse();
}

void RunningDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QPointF centre(kSide / 2, kSide / 2);
    if (m_running) {
        // A running dot whose animation is stopped shows the halo as at the start of a pulse:
        // radius 6 × 0.6 = 3.6, barely past the dot's 3.5.
        const Halo now = halo(isPulsing() ? m_pulse.currentValue().toReal() : 0.0);
        painter.setBrush(Drawing::withOpacity(Palette::running(), 0.35 * now.opacity));
        const qreal radius = kSide / 2 * now.scale;
        painter.drawEllipse(centre, radius, radius);
    }
    // Painted after the halo so that the dot stays solid on top of it.
    painter.setBrush(dotColor(m_running));
    painter.drawEllipse(centre, kDot / 2, kDot / 2);
}

} // namespace ovl
