/*
 * Paints an emoji centred on a rounded, gradient-filled square whose measures all scale with one
 * size. The setters store a value and ask for a repaint. A rotation also recomputes the margin and
 * the fixed widget size, and paintEvent() uses that margin to place the square.
 */
#include "ui/foundation/SetTile.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"

#include <QPainter>
#include <QtMath>

#include <cmath>

namespace ovl {

SetTile::SetTile(const QString& emoji, const QString& colorHex, qreal size, QWidget* parent)
    : QWidget(parent), m_emoji(emoji), m_colorHex(colorHex), m_size(size)
{
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName({});
}

void SetTile::setEmoji(const QString& emoji)
{
    m_emoji = emoji;
    update();
}

void SetTile::setColorHex(const QString& colorHex)
{
    m_colorHex = colorHex;
    update();
}

void SetTile::setRotation(qreal degrees)
{
    m_rotation = degrees;
    // Room for the corners the turn carries outside the square.
    const qreal half = m_size / 2;
    const qreal radius = 0.27 * m_size;
    const qreal angle = qDegreesToRadians(degrees);
    // The centres of the corner arcs lie half - radius from the middle on each axis. Turned, they
    // reach that times |cos| + |sin|, and the radius comes on top. For size 100 at 45 degrees this
    // is 23 * 1.414 + 27 = 59.5, so the margin is 10 and the side 120.
    const qreal reach = (half - radius) * (std::abs(std::cos(angle)) + std::abs(std::sin(angle))) + radius;
    m_margin = std::ceil(std::max(0.0, reach - half));
    const int side = static_cast<int>(std::ceil(m_size + 2 * m_margin));
    setFixedSize(side, side);
    update();
}

void SetTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing |
                           QPainter::SmoothPixmapTransform);
    const QRectF tile(m_margin, m_margin, m_size, m_size);
    if (m_rotation != 0) {
        // Moves the origin to the tile's centre for the turn and back again, so that the drawing
        // below can keep using the unturned coordinates.
        painter.translate(tile.center());
        painter.rotate(m_rotation);
        painter.translate(-tile.center());
    }
    const QColor color = colorFromHex(m_colorHex);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0, Drawing::withOpacity(color, 0.72));
    fill.setColorAt(1, color);
    painter.fillPath(Drawing::roundedRect(tile, 0.27 * m_size), fill);

    QFont font = Drawing::systemFont(0.56 * m_size, QFont::Normal);
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    painter.setFont(font);
    painter.drawText(tile, Qt::AlignCenter, m_emoji);
}

} // namespace ovl
