/*
 * Paints an empty-result message by hand, with no child widgets. The constructor takes both texts
 * from AppPickerRules once and keeps them, so a new query needs a new view. On each paint the
 * fonts are measured and the symbol, title and hint are stacked from the top down.
 */
#include "ui/newspace/NoResultsView.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"
#include "ui/foundation/Symbol.h"
#include "ui/newspace/AppPickerRules.h"

#include <QPainter>

namespace ovl {

namespace {
constexpr int kHeight = 260;
constexpr qreal kSymbolPoints = 40;
} // namespace

NoResultsView::NoResultsView(const QString& query, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_title(AppPickerRules::noResultsTitle(query)),
      m_detail(AppPickerRules::noResultsDetail())
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The texts are painted rather than held in labels, so assistive technology learns them from
    // these two properties.
    setAccessibleName(m_title);
    setAccessibleDescription(m_detail);
}

QSize NoResultsView::sizeHint() const
{
    return QSize(320, kHeight);
}

void NoResultsView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QFont titleFont = Drawing::systemFont(17, QFont::Bold);
    const QFont detailFont = Drawing::systemFont(13, QFont::Normal);
    const qreal titleHeight = QFontMetricsF(titleFont).height();
    const qreal detailHeight = QFontMetricsF(detailFont).height();
    const qreal total = kSymbolPoints + 12 + titleHeight + 4 + detailHeight;
    // With text heights of 21 and 16 the stack is 40 + 12 + 21 + 4 + 16 = 93 points, so it starts
    // at (260 - 93) / 2 = 83.5 and leaves as much below.
    qreal y = (height() - total) / 2;
    paintSymbol(painter, "magnifyingglass", QPointF(width() / 2.0, y + kSymbolPoints / 2), kSymbolPoints,
                Palette::secondaryText(), devicePixelRatioF());
    y += kSymbolPoints + 12;
    painter.setFont(titleFont);
    painter.setPen(Palette::text());
    painter.drawText(QRectF(0, y, width(), titleHeight), Qt::AlignCenter, m_title);
    y += titleHeight + 4;
    painter.setFont(detailFont);
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRectF(0, y, width(), detailHeight), Qt::AlignCenter, m_detail);
}

} // namespace ovl
