/*
 * Draws one named symbol centred in a fixed-size widget, asking a stored function for its colour.
 */
#include "ui/inspector/SectionSymbol.h"

#include "ui/foundation/Symbol.h"

#include <QPainter>

#include <cmath>

namespace ovl {

SectionSymbol::SectionSymbol(qreal pointSize, int frameWidth, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_pointSize(pointSize), m_frameWidth(frameWidth)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SectionSymbol::setSymbol(std::string name, Color color)
{
    m_name = std::move(name);
    m_color = std::move(color);
    update();
}

// A point size of 15 in a frame of 22 gives 22 by 15; 11.5 rounds up to 12.
QSize SectionSymbol::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_pointSize));
    return {std::max(m_frameWidth, side), side};
}

void SectionSymbol::paintEvent(QPaintEvent*)
{
    // Before setSymbol there is nothing to draw, and calling an empty function would throw.
    if (m_name.empty() || !m_color)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintSymbol(painter, m_name, QRectF(rect()).center(), m_pointSize, m_color(), devicePixelRatioF());
}

} // namespace ovl
