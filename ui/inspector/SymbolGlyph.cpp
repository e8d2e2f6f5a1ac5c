/*
 * Paints one symbol centred in a fixed-size widget, calling the stored colour function at each
 * paint rather than keeping a colour.
 */
#include "ui/inspector/SymbolGlyph.h"

#include "ui/foundation/Symbol.h"

#include <cmath>
#include <QPainter>

namespace ovl {

// The box is never narrower than the symbol's point size: at 13 points, the default width 0
// becomes 13, while 20 stays 20.
SymbolGlyph::SymbolGlyph(std::string symbol, qreal pointSize, Color color, qreal width, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_symbol(std::move(symbol)), m_pointSize(pointSize),
      m_color(std::move(color)), m_width(std::max(width, pointSize))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void SymbolGlyph::setColor(Color color)
{
    m_color = std::move(color);
    update();
}

QSize SymbolGlyph::sizeHint() const
{
    // Rounded up so a fractional size is not cut: 12.5 gives 13.
    return QSize(static_cast<int>(std::ceil(m_width)), static_cast<int>(std::ceil(m_pointSize)));
}

void SymbolGlyph::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    paintSymbol(painter, m_symbol, QRectF(rect()).center(), m_pointSize, m_color(), devicePixelRatioF());
}

} // namespace ovl
