/*
 * Draws one square image supplied by a subclass, and asks for it again only when it was dropped or
 * the device pixel ratio changed.
 */
#include "ui/foundation/SquareImageView.h"

#include "ui/foundation/FoundationAccessibility.h"

#include <cmath>
#include <QPainter>

namespace ovl {

SquareImageView::SquareImageView(qreal size, QWidget* parent) : SchemeColored<QWidget>(parent), m_size(0)
{
    installFoundationAccessibility();
    setSize(size);
}

void SquareImageView::setSize(qreal size)
{
    m_size = std::max<qreal>(0, size);
    const int side = static_cast<int>(std::ceil(m_size));
    setFixedSize(side, side);
    imageChanged();
}

void SquareImageView::imageChanged()
{
    // No screen has a ratio of 0, so the next paint calls image() again. It is not called here
    // because the constructor comes through here too, when image() is still pure virtual.
    m_shownRatio = 0;
    m_shown = QImage();
    update();
}

void SquareImageView::paintEvent(QPaintEvent*)
{
    if (m_shownRatio != devicePixelRatioF()) {
        m_shownRatio = devicePixelRatioF();
        m_shown = image(m_shownRatio);
    }
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, m_size, m_size), m_shown);
}

} // namespace ovl
