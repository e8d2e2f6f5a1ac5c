/*
 * Paints two rounded tiles, one with an emoji on a tint of a given colour and one with a plus
 * sign. Each widget fixes its size in the constructor and paints from m_size; setLook changes only
 * the emoji and colour, so a repaint is enough.
 */
#include "ui/sidebar/SidebarIcons.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"

#include <QPainter>

#include <cmath>

namespace ovl {

SetTileIcon::SetTileIcon(const QString& emoji, const QString& colorHex, qreal size, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_emoji(emoji), m_colorHex(colorHex), m_size(size)
{
    // A widget's side is a whole number, so a size of 20.5 gives a widget of 21 with a tile of
    // 20.5 painted in it.
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void SetTileIcon::setLook(const QString& emoji, const QString& colorHex)
{
    m_emoji = emoji;
    m_colorHex = colorHex;
    update();
}

void SetTileIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF tile(0, 0, m_size, m_size);
    // The corner radius and the emoji grow with the tile: at a size of 30 they are 8.1 and 18.
    const QPainterPath shape = Drawing::roundedRect(tile, 0.27 * m_size);
    painter.fillPath(shape, tintColorFromHex(m_colorHex));
    painter.save();
    // The clip keeps the border within the rounded shape; the restore lifts it again before the
    // emoji is drawn, so that no glyph is cut at the corners.
    painter.setClipPath(shape);
    Drawing::strokeInside(painter, tile, 0.27 * m_size, Drawing::withOpacity(colorFromHex(m_colorHex), 0.45),
                          1);
    painter.restore();
    QFont font = Drawing::systemFont(0.6 * m_size, QFont::Normal);
    // The colour emoji family comes first; the system font stays as the fallback for characters it
    // lacks.
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    painter.setFont(font);
    painter.setPen(Palette::text());
    painter.drawText(tile, Qt::AlignCenter, m_emoji);
}

PlusTile::PlusTile(qreal size, QWidget* parent) : SchemeAware<QWidget>(parent), m_size(size)
{
    const int side = static_cast<int>(std::ceil(size));
    setFixedSize(side, side);
}

void PlusTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(0, 0, m_size, m_size);
    // The radius of 6 and the symbol's 11 are fixed here and don't scale with the tile.
    painter.fillPath(Drawing::roundedRect(tile, 6), Drawing::withOpacity(Palette::text(), 0.06));
    paintSymbol(painter, "plus", tile.center(), 11, Palette::secondaryText(), devicePixelRatioF());
}

} // namespace ovl
