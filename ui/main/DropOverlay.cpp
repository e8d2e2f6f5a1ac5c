/*
 * Paints a translucent rounded card with a dashed edge, then a symbol and two lines of text
 * stacked as one block in the middle. Everything is measured from the current size and fonts at
 * each paint, so no layout is kept.
 */
#include "ui/main/DropOverlay.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"

#include <QPainter>

namespace ovl {

DropOverlay::DropOverlay(QWidget* parent) : SchemeAware<QWidget>(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no background filled in, the window stays visible around the rounded corners and
    // faintly through the fill.
    setAttribute(Qt::WA_NoSystemBackground);
}

void DropOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // Half the 2.5 pen falls outside its path, so moving in by 1.25 keeps the whole border inside
    // the widget.
    const QRectF card = QRectF(rect()).adjusted(1.25, 1.25, -1.25, -1.25);
    painter.fillPath(Drawing::roundedRect(card, 18), Drawing::withOpacity(Palette::accentSoft(), 0.92));
    // Flat caps keep the dashes at their set length; square or round ones would reach into the
    // gaps.
    QPen dashes(Palette::accent(), 2.5, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    dashes.setMiterLimit(10);
    // The pattern counts in pen widths: 9 points drawn, 6 left out.
    dashes.setDashPattern({9 / 2.5, 6 / 2.5});
    painter.setPen(dashes);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(Drawing::roundedRect(card, 18));

    const QFont titleFont = Drawing::systemFont(20, QFont::Bold);
    const QFont detailFont = Drawing::systemFont(13, QFont::Normal);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal detailHeight = QFontMetricsF(detailFont).height();
    const qreal symbolSize = 42;
    const qreal total = symbolSize + 10 + titleHeight + 10 + detailHeight;
    // Half of the height left over goes above the block, and y then moves down past each part and
    // its gap of 10.
    qreal y = (height() - total) / 2;
    paintSymbol(painter, "plus.square.on.square", {width() / 2.0, y + symbolSize / 2}, symbolSize,
                Palette::accent(), devicePixelRatioF());
    y += symbolSize + 10;
    painter.setFont(titleFont);
    painter.setPen(Palette::text());
    painter.drawText(QRectF(0, y, width(), titleHeight), Qt::AlignCenter, title());
    y += titleHeight + 10;
    painter.setFont(detailFont);
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(0, y, width(), detailHeight), Qt::AlignCenter, detail());
}

} // namespace ovl
