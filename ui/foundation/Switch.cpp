/*
 * Draws an on/off switch and slides its knob between the two ends. A click goes through
 * nextCheckState(), which changes the state and starts m_knob; a state set by code goes through
 * checkStateSet(), which ends a running slide. Each animation step asks for a repaint, and
 * paintEvent() uses one progress value from 0 to 1 for both the knob's place and the fill. The
 * focus handlers decide whether a ring is drawn as well.
 */
#include "ui/foundation/Switch.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/FocusRing.h"
#include "ui/foundation/Palette.h"

#include <QFocusEvent>
#include <QPainter>

#include <cmath>

namespace ovl {

namespace {

constexpr qreal kKnobInset = 2;

} // namespace

Switch::Switch(const QString& accessibleTitle, QWidget* parent) : SchemeAware<QAbstractButton>(parent)
{
    setCheckable(true);
    setText(accessibleTitle);
    setAccessibleName(accessibleTitle);
    setCursor(Qt::PointingHandCursor);
    // A click does not move the keyboard focus here; Tab does.
    setFocusPolicy(Qt::TabFocus);
    setProperty(FocusRing::kOwnRing, true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_knob.setDuration(140);
    m_knob.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_knob, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QColor Switch::trackColor(bool on, ColorScheme scheme)
{
    if (on)
        return Palette::accent(scheme);
    return adaptiveColor(QColor(0, 0, 0, 38), QColor(255, 255, 255, 46), scheme);
}

QSize Switch::sizeHint() const
{
    // A point of room around the track for the focus ring.
    return QSize(static_cast<int>(kTrackSize.width()) + 4, static_cast<int>(kTrackSize.height()) + 4);
}

bool Switch::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void Switch::checkStateSet()
{
    // Set from outside: shown at once, without sliding.
    m_knob.stop();
    m_knob.setStartValue(isChecked() ? 1.0 : 0.0);
    m_knob.setEndValue(isChecked() ? 1.0 : 0.0);
    update();
}

void Switch::nextCheckState()
{
    // A click slides the knob from where it is.
    const qreal from = m_knob.state() == QAbstractAnimation::Running ? m_knob.currentValue().toReal()
                                                                     : (isChecked() ? 1.0 : 0.0);
    // The start is read before this call, which flips isChecked(). A switch at rest at 0 slides
    // from 0 to 1; clicked again at 0.6, it turns back from 0.6 to 0 without a jump.
    QAbstractButton::nextCheckState();
    m_knob.stop();
    m_knob.setStartValue(from);
    m_knob.setEndValue(isChecked() ? 1.0 : 0.0);
    m_knob.start();
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track(QPointF((width() - kTrackSize.width()) / 2, (height() - kTrackSize.height()) / 2),
                       kTrackSize);
    // At rest the checked state alone places the knob, so it is right even before the first slide,
    // when m_knob has no values yet.
    const qreal progress = m_knob.state() == QAbstractAnimation::Running ? m_knob.currentValue().toReal()
                                                                         : (isChecked() ? 1.0 : 0.0);
    // The fill blends from off to on as the knob travels.
    const QColor off = trackColor(false), on = trackColor(true);
    // Alpha is blended like the colours: a channel going from 38 to 255 is 147 halfway (146.5
    // rounded).
    const auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * progress)); };
    const QColor fill(mix(off.red(), on.red()), mix(off.green(), on.green()), mix(off.blue(), on.blue()),
                      mix(off.alpha(), on.alpha()));
    painter.fillPath(Drawing::capsule(track), fill);

    const qreal knobSize = track.height() - 2 * kKnobInset;
    // With a 34 by 20 track the knob is 16 wide and travels 14, so its left edge goes from 2 to 16
    // and its right edge stops 2 short of the end.
    const qreal travel = track.width() - 2 * kKnobInset - knobSize;
    const QRectF knob(track.left() + kKnobInset + travel * progress, track.top() + kKnobInset, knobSize,
                      knobSize);
    Drawing::drawCircleShadow(painter, knob, QColor(0, 0, 0, 60), 2, QPointF(0, 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(knob);

    if (hasFocus() && m_keyboardFocus) {
        painter.setOpacity(1);
        // The outline runs 1 point outside the track, so the 2-point pen covers 0 to 2 points out,
        // just the margin sizeHint() leaves on each side.
        QPen ring(Drawing::withOpacity(Palette::accent(), 0.55), 2);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(Drawing::capsule(track.adjusted(-1, -1, 1, 1)));
    }
}

void Switch::focusInEvent(QFocusEvent* event)
{
    // Focus that comes another way, such as from the window becoming active, shows no ring.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    SchemeAware<QAbstractButton>::focusInEvent(event);
}

void Switch::focusOutEvent(QFocusEvent* event)
{
    m_keyboardFocus = false;
    SchemeAware<QAbstractButton>::focusOutEvent(event);
}

} // namespace ovl
