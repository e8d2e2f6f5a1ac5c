#include "ui/foundation/SquareImageView.h"

#include "ui/foundation/FoundationAccessibility.h"

#include <cmath>
#include <QPainter>

namespace ovl {

SquareImageView::SquareImageView(qreal size, QWidget* parent) : QWidget(parent), m_size(0)
{
    installFoundationAccessibility();
    setSize(size);
}

void SquareImageView::setSize(qreal size)
{
    m_size = std::max<qreal>(0, size);
    const int side = static_cast<int>(std::ceil(m_size));
    setFixedSize(side, side);
    update();
}

void SquareImageView::paintEvent(QPaintEvent*)
{
    const QImage shown = image(devicePixelRatioF());
    if (shown.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(0, 0, m_size, m_size), shown);
}

} // namespace ovl
