#include "ui/foundation/ScrollBarLook.h"

#include "ui/foundation/Drawing.h"

#include <QPainter>
#include <QStyleOptionSlider>

#include <algorithm>

namespace ovl::ScrollBarLook {
namespace {

// Room between the bar's edges and its handle across the bar, at rest and while the
// pointer is on the bar (the handle widens to be easier to grab).
constexpr qreal kRestInset = 3.5;
constexpr qreal kHoverInset = 2.5;

struct Span {
    int start = 0;
    int length = 0;
};

// The handle's place along the groove: its length shows how much of the content is
// in view, its start where the view is.
Span handleSpan(const QStyleOptionSlider& bar)
{
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int groove = horizontal ? bar.rect.width() : bar.rect.height();
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int length = groove;
    if (range > 0) {
        const qint64 page = std::max(bar.pageStep, 1);
        length = static_cast<int>(page * groove / (range + page));
        length = std::clamp(length, std::min(kMinimumHandle, groove), groove);
    }
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      groove - length, bar.upsideDown);
    return {start, length};
}

QRect along(const QStyleOptionSlider& bar, int start, int length)
{
    const QRect& r = bar.rect;
    return bar.orientation == Qt::Horizontal ? QRect(r.x() + start, r.y(), length, r.height())
                                             : QRect(r.x(), r.y() + start, r.width(), length);
}

// The bar's ink mixed over its background: `amount` of the text colour.
QColor ink(const QStyleOptionSlider& bar, qreal amount)
{
    return Drawing::withOpacity(bar.palette.color(QPalette::WindowText), amount);
}

} // namespace

QRect partRect(const QStyleOptionSlider& bar, QStyle::SubControl part)
{
    const Span handle = handleSpan(bar);
    const int groove = bar.orientation == Qt::Horizontal ? bar.rect.width() : bar.rect.height();
    QRect rect;
    switch (part) {
    case QStyle::SC_ScrollBarGroove:
        rect = bar.rect;
        break;
    case QStyle::SC_ScrollBarSlider:
        rect = along(bar, handle.start, handle.length);
        break;
    case QStyle::SC_ScrollBarSubPage:
        rect = along(bar, 0, handle.start);
        break;
    case QStyle::SC_ScrollBarAddPage:
        rect = along(bar, handle.start + handle.length, groove - handle.start - handle.length);
        break;
    default: // no line buttons, no first and last buttons
        return {};
    }
    return QStyle::visualRect(bar.direction, bar.rect, rect);
}

void paint(QPainter& painter, const QStyleOptionSlider& bar)
{
    const bool enabled = bar.state & QStyle::State_Enabled;
    const bool hovered = enabled && (bar.state & QStyle::State_MouseOver);
    const bool pressed =
        enabled && (bar.activeSubControls & QStyle::SC_ScrollBarSlider) && (bar.state & QStyle::State_Sunken);
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const qreal inset = hovered || pressed ? kHoverInset : kRestInset;
    const QMarginsF across = horizontal ? QMarginsF(2, inset, 2, inset) : QMarginsF(inset, 2, inset, 2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (hovered || pressed)
        painter.fillPath(Drawing::capsule(QRectF(bar.rect).marginsRemoved(across)), ink(bar, 0.08));
    if (bar.maximum > bar.minimum) {
        const qreal amount = !enabled ? 0.18 : pressed ? 0.62 : hovered ? 0.5 : 0.38;
        const QRectF handle = QRectF(partRect(bar, QStyle::SC_ScrollBarSlider)).marginsRemoved(across);
        painter.fillPath(Drawing::capsule(handle), ink(bar, amount));
    }
    painter.restore();
}

} // namespace ovl::ScrollBarLook
