/*
 * Lays out and draws a row of key caps. capRects is the single source of the geometry: sizeHint
 * measures its result and paintEvent draws into it, so the space asked for and the drawing agree.
 * Changes to the keys or the size go through refresh, which renews the accessible name, the layout
 * and the picture together.
 */
#include "ui/foundation/Keycaps.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <cmath>
#include <QPainter>

namespace ovl {

Keycaps::Keycaps(const QStringList& keys, bool large, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_keys(keys), m_large(large)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    refresh();
}

Keycaps::Metrics Keycaps::metrics(bool large)
{
    // Values follow the field order of Metrics, so reordering its fields would silently change
    // both rows.
    if (large)
        return {20, 6, 42, 42, 8, 9, 0.12, 3};
    return {10.5, 2, 16, 17, 3, 4, 0.08, 1};
}

QFont Keycaps::capFont(bool large)
{
    return Drawing::systemFont(metrics(large).fontPoints, QFont::Medium);
}

QList<QRectF> Keycaps::capRects(const QStringList& keys, bool large)
{
    const Metrics m = metrics(large);
    const QFontMetricsF font(capFont(large));
    const qreal height = std::max(m.minHeight, font.height());
    QList<QRectF> rects;
    qreal x = 0;
    for (const QString& key : keys) {
        // The minimum applies to the text before padding. A narrow letter on a large cap gives 42
        // + 2 * 8 = 58, and the next cap starts at 58 + 6 = 64.
        const qreal width = std::max(m.minWidth, font.horizontalAdvance(key)) + 2 * m.horizontalPadding;
        rects << QRectF(x, 0, width, height);
        x += width + m.spacing;
    }
    return rects;
}

void Keycaps::setKeys(const QStringList& keys)
{
    m_keys = keys;
    refresh();
}

void Keycaps::setLarge(bool large)
{
    m_large = large;
    refresh();
}

void Keycaps::refresh()
{
    setAccessibleName(accessibilityText(m_keys));
    // The size policy is fixed to the hint, so without this a layout would keep the old width
    // after the keys change.
    updateGeometry();
    update();
}

QSize Keycaps::sizeHint() const
{
    const QList<QRectF> rects = capRects(m_keys, m_large);
    if (rects.isEmpty())
        return QSize(0, 0);
    // Room below for the cap's shadow.
    const qreal bottom = rects.last().bottom() + metrics(m_large).shadowOffset;
    // The last cap reaches furthest right and all share one height; the spacing after it is not
    // counted.
    return QSize(static_cast<int>(std::ceil(rects.last().right())), static_cast<int>(std::ceil(bottom)));
}

void Keycaps::paintEvent(QPaintEvent*)
{
    const Metrics m = metrics(m_large);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(capFont(m_large));
    const QList<QRectF> rects = capRects(m_keys, m_large);
    for (qsizetype i = 0; i < rects.size(); ++i) {
        const QRectF& cap = rects[i];
        Drawing::drawShadow(painter, cap, m.cornerRadius,
                            QColor::fromRgbF(0, 0, 0, static_cast<float>(m.shadowOpacity)), 0,
                            QPointF(0, m.shadowOffset));
        painter.fillPath(Drawing::roundedRect(cap, m.cornerRadius), Palette::cardBackground());
        Drawing::strokeInside(painter, cap, m.cornerRadius, Palette::border(), 1);
        painter.setPen(m_large ? Palette::text() : Palette::secondaryText());
        painter.drawText(cap, Qt::AlignCenter, m_keys[i]);
    }
}

} // namespace ovl
