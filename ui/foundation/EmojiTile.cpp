/*
 * Draws a square button with one emoji, its checked state choosing between the tinted and the
 * plain look. Clicking leaves that state alone because nextCheckState does nothing, so whoever
 * handles the click has to call setSelected. The colour is kept as a hex string and turned into a
 * tint and a ring colour at each paint while selected.
 */
#include "ui/foundation/EmojiTile.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/HexColor.h"
#include "ui/foundation/Palette.h"

#include <QPainter>

namespace ovl {

namespace {
constexpr qreal kRadius = 7;
} // namespace

EmojiTile::EmojiTile(const QString& emoji, QWidget* parent)
    : SchemeAware<QAbstractButton>(parent), m_emoji(emoji)
{
    setFixedSize(kSide, kSide);
    setCheckable(true);
    setAccessibleName(accessibilityLabel(emoji));
    setFocusPolicy(Qt::TabFocus);
}

void EmojiTile::setColorHex(const QString& colorHex)
{
    m_colorHex = colorHex;
    update();
}

void EmojiTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF tile(0, 0, kSide, kSide);
    const bool selected = isSelected();
    painter.fillPath(Drawing::roundedRect(tile, kRadius),
                     selected ? tintColorFromHex(m_colorHex) : Palette::subtleFill());
    if (selected)
        Drawing::strokeInside(painter, tile, kRadius, colorFromHex(m_colorHex), 2);
    else
        Drawing::strokeInside(painter, tile, kRadius, Palette::border(), 1);
    QFont font = Drawing::systemFont(17, QFont::Normal);
    // The interface's own family stays second, as the fallback for characters the emoji face
    // lacks.
    font.setFamilies({QStringLiteral("Noto Color Emoji"), font.family()});
    painter.setFont(font);
    painter.setPen(Palette::text());
    painter.drawText(tile, Qt::AlignCenter, m_emoji);
}

} // namespace ovl
