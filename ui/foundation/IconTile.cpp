/*
 * Paints a rounded, gradient-filled square with a white symbol at its centre. The setters only
 * store a value and request a repaint; colour, corner and symbol size are worked out anew at each
 * paint from the stored text and size.
 */
#include "ui/foundation/IconTile.h"

#include "ui/foundation/FoundationAccessibility.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Symbol.h"

#include <cmath>
#include <QPainter>

namespace ovl {

IconTile::IconTile(const QString& symbol, const QString& colorHex, qreal size, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_symbol(symbol), m_colorHex(colorHex)
{
    installFoundationAccessibility();
    setSize(size);
}

void IconTile::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void IconTile::setColorHex(const QString& colorHex)
{
    m_colorHex = colorHex;
    update();
}

void IconTile::setSize(qreal size)
{
    m_size = std::max<qreal>(0, size);
    // Widgets have whole sizes, so a tile of 22.5 gets a widget of 23 and is not cut off. Painting
    // still uses the exact 22.5.
    const int side = static_cast<int>(std::ceil(m_size));
    setFixedSize(side, side);
    update();
}

void IconTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QRectF tile(0, 0, m_size, m_size);
    const QColor color = colorFromHex(m_colorHex);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    // Slightly see-through at the top, full colour at the bottom.
    fill.setColorAt(0, Drawing::withOpacity(color, 0.82));
    fill.setColorAt(1, color);
    painter.fillPath(Drawing::roundedRect(tile, cornerRadius(m_size)), fill);

    paintSymbol(painter, m_symbol.toStdString(), tile.center(), symbolPoints(m_size), Qt::white,
                devicePixelRatioF());
}

} // namespace ovl
