#include "ui/foundation/Switch.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QPainter>

namespace ovl {

namespace {
constexpr qreal kTrackWidth = 28;
constexpr qreal kTrackHeight = 16;
constexpr qreal kKnobInset = 2;
// Room around the track for the focus ring.
constexpr int kMargin = 2;
} // namespace

Switch::Switch(QWidget* parent) : SchemeAware<QAbstractButton>(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Switch::sizeHint() const
{
    return QSize(static_cast<int>(kTrackWidth) + 2 * kMargin, static_cast<int>(kTrackHeight) + 2 * kMargin);
}

bool Switch::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const QRectF track((width() - kTrackWidth) / 2, (height() - kTrackHeight) / 2, kTrackWidth, kTrackHeight);
    const bool on = isChecked();
    // Off, the track is a quiet grey that still stands out from a card.
    const QColor fill = on ? Palette::accent() : Drawing::withOpacity(Palette::secondaryText(), 0.35);
    painter.fillPath(Drawing::capsule(track), isDown() ? fill.darker(115) : fill);
    if (hasFocus())
        painter.strokePath(Drawing::capsule(track.adjusted(-1.5, -1.5, 1.5, 1.5)),
                           QPen(Drawing::withOpacity(Palette::accent(), 0.5), 2));

    const qreal knob = kTrackHeight - 2 * kKnobInset;
    const qreal x = on ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
    const QRectF circle(x, track.top() + kKnobInset, knob, knob);
    Drawing::drawCircleShadow(painter, circle, QColor(0, 0, 0, 60), 2, QPointF(0, 0.5));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(circle);
}

} // namespace ovl
