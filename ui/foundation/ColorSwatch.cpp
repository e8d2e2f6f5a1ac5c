/*
 * Draws a round colour button whose check mark and ring can fade in and out. The button's checked
 * state holds the final choice, while m_selection holds the passing value of a fade;
 * shownSelection() merges the two for paintEvent(). Each animation step asks for a repaint.
 */
#include "ui/foundation/ColorSwatch.h"

#include "ui/foundation/HexColor.h"
#include "ui/foundation/Symbol.h"

#include <cmath>
#include <QPainter>

namespace ovl {

namespace {
// A quick spring settles in about this time.
constexpr int kSelectionMilliseconds = 190;
} // namespace

ColorSwatch::ColorSwatch(const SpaceColor& color, qreal size, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent), m_color(color), m_size(size)
{
    // Room for the ring on both sides, rounded up to whole pixels: a size of 22 gives 28.
    const int side = static_cast<int>(std::ceil(size + 2 * kPadding));
    setFixedSize(side, side);
    setCheckable(true);
    const QString name = QString::fromStdString(color.name);
    setToolTip(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::TabFocus);
    m_selection.setDuration(kSelectionMilliseconds);
    m_selection.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_selection, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ColorSwatch::setSelected(bool selected, bool animated)
{
    // Read this before the checked state changes and the animation stops, since shownSelection()
    // depends on both. A fade interrupted at 0.4 then continues from 0.4 instead of jumping.
    const qreal before = shownSelection();
    const qreal target = selected ? 1.0 : 0.0;
    setChecked(selected);
    m_selection.stop();
    if (animated && before != target) {
        m_selection.setStartValue(before);
        m_selection.setEndValue(target);
        m_selection.start();
    }
    update();
}

qreal ColorSwatch::shownSelection() const
{
    if (m_selection.state() == QAbstractAnimation::Running)
        return m_selection.currentValue().toReal();
    return isSelected() ? 1.0 : 0.0;
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QColor color = colorFromHex(m_color.hex);
    const QRectF dot(kPadding, kPadding, m_size, m_size);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(dot);
    const qreal shown = shownSelection();
    if (shown <= 0)
        return;
    painter.setOpacity(shown);
    paintSymbol(painter, "checkmark", dot.center(), 0.45 * m_size, Qt::white, devicePixelRatioF());
    painter.setPen(QPen(color, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on its path, so moving in by half its width keeps the whole ring inside
    // the widget.
    const qreal inset = kRingWidth / 2;
    painter.drawEllipse(
        QRectF(0, 0, m_size + 2 * kPadding, m_size + 2 * kPadding).adjusted(inset, inset, -inset, -inset));
}

} // namespace ovl
