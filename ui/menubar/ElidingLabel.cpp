/*
 * Draws the text cut to the width at hand and lets a layout squeeze the label down to a lone
 * ellipsis, or less if the text needs less than that.
 */
#include "ui/menubar/ElidingLabel.h"

#include <QPainter>

namespace ovl {

QString ElidingLabel::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize ElidingLabel::minimumSizeHint() const
{
    QSize size = QLabel::minimumSizeHint();
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(QStringLiteral("\u2026"))));
    return size;
}

void ElidingLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(contentsRect(), static_cast<int>(alignment()), shownText());
}

} // namespace ovl
