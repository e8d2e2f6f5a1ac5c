/*
 * Paints the capsules and slides the long one between steps. setStep stores the new step at once
 * and, when asked to animate, runs an animation whose value is a fractional position. Each new
 * value schedules a repaint, and paintEvent turns the position into widths. While the animation is
 * not running, the stored step is the position.
 */
#include "ui/newspace/StepDots.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/newspace/NewSpaceSheetRules.h"

#include <cmath>
#include <QPainter>

namespace ovl {

namespace {
// A spring of response 0.5 s and damping 0.85 settles in about this time.
constexpr int kSlideMilliseconds = 500;
} // namespace

StepDots::StepDots(QWidget* parent) : SchemeAware<QWidget>(parent)
{
    setFixedSize(sizeHint());
    m_position.setDuration(kSlideMilliseconds);
    m_position.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_position, &QVariantAnimation::valueChanged, this, [this] { update(); });
    setAccessibleName(NewSpaceSheetRules::stepDotsLabel(m_step));
}

QSize StepDots::sizeHint() const
{
    // 22 + 2 * 8 + 2 * 6 gives 50 by 8, the size the constructor fixes.
    return QSizeF(kLong + 2 * kShort + 2 * kSpacing, kHeight).toSize();
}

std::array<qreal, 3> StepDots::widths(qreal position)
{
    std::array<qreal, 3> result{};
    for (int i = 0; i < 3; ++i) {
        // At position 0.5 the nearness is 0.5, 0.5 and 0, so the widths are 15, 15 and 8. From 0
        // to 2 they add up to 38, so the row fills its 50 pixels throughout a slide.
        const qreal nearness = std::max<qreal>(0, 1 - std::abs(position - i));
        result[static_cast<std::size_t>(i)] = kShort + (kLong - kShort) * nearness;
    }
    return result;
}

void StepDots::setStep(NewSpaceStep step, bool animated)
{
    // Read before m_step changes and the animation stops, so that a step change in mid-slide goes
    // on from where the long dot stands.
    const qreal from = m_position.state() == QAbstractAnimation::Running ? m_position.currentValue().toReal()
                                                                         : static_cast<qreal>(m_step);
    m_step = step;
    setAccessibleName(NewSpaceSheetRules::stepDotsLabel(step));
    m_position.stop();
    if (animated) {
        m_position.setStartValue(from);
        m_position.setEndValue(static_cast<qreal>(step));
        m_position.start();
    }
    update();
}

void StepDots::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal position = m_position.state() == QAbstractAnimation::Running
                               ? m_position.currentValue().toReal()
                               : static_cast<qreal>(m_step);
    const std::array<qreal, 3> shown = widths(position);
    qreal x = 0;
    for (int i = 0; i < 3; ++i) {
        const qreal width = shown[static_cast<std::size_t>(i)];
        // Colour follows the stored step, not the sliding position: it switches at once while the
        // widths still move.
        const bool reached = i <= static_cast<int>(m_step);
        painter.fillPath(Drawing::capsule(QRectF(x, 0, width, kHeight)),
                         reached ? Palette::accent() : Palette::border());
        x += width + kSpacing;
    }
}

} // namespace ovl
