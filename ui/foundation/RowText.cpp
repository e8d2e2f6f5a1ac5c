/*
 * Measures and paints two wrapped texts stacked in one widget. Size hints, height for width and
 * painting all go through the same rectangles, computed with the same fonts and wrap flags, so the
 * space asked for matches what is drawn. Nothing is cached: each call measures again from the
 * current strings.
 */
#include "ui/foundation/RowText.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QPainter>

namespace ovl {

namespace {
constexpr int kLineGap = 1;
constexpr int kWrap = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;

// The rectangle the text fills when wrapped to the width. A width of zero or less is measured as
// 1, and the height of 100000 is just ample room for the lines.
QRect wrappedRect(const QFont& font, const QString& text, int width)
{
    return QFontMetrics(font).boundingRect(QRect(0, 0, std::max(1, width), 100000), kWrap, text);
}
// The width that holds the text on one line, as the wrapping measures it: glyphs
// may reach past the advance, and the wrapping counts that.
int unwrappedWidth(const QFont& font, const QString& text)
{
    return wrappedRect(font, text, 100000).width();
}
} // namespace

RowText::RowText(const QString& title, std::optional<QString> detail, QWidget* parent)
    : SchemeAware<QWidget>(parent), m_title(title), m_detail(std::move(detail))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth() for the height, which grows as the row narrows and the
    // texts wrap.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(m_title);
    setAccessibleDescription(m_detail.value_or(QString()));
}

QFont RowText::titleFont()
{
    return Drawing::systemFont(13, QFont::Medium);
}

QFont RowText::detailFont()
{
    return Drawing::systemFont(11.5, QFont::Normal);
}

void RowText::setTitle(const QString& title)
{
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

void RowText::setDetail(std::optional<QString> detail)
{
    m_detail = std::move(detail);
    setAccessibleDescription(m_detail.value_or(QString()));
    // A longer or missing detail changes the height, so the layout must measure again; a colour
    // change needs only the repaint.
    updateGeometry();
    update();
}

void RowText::setDetailColor(std::optional<QColor> color)
{
    m_detailColor = color;
    update();
}

QRect RowText::titleRect(int width) const
{
    return wrappedRect(titleFont(), m_title, width);
}

QRect RowText::detailRect(int width) const
{
    if (!showsDetail(m_detail))
        return {};
    // Placed below the title as wrapped at this same width, so a title breaking onto a second line
    // pushes the detail down.
    return wrappedRect(detailFont(), *m_detail, width).translated(0, titleRect(width).height() + kLineGap);
}

int RowText::heightForWidth(int width) const
{
    const QRect detail = detailRect(width);
    // QRect's bottom() is the last row inside it, hence the 1. With a title 16 high and a detail
    // 14 high, the detail starts at 17, its bottom is 30 and the height is 31.
    return detail.isNull() ? titleRect(width).height() : detail.bottom() + 1;
}

QSize RowText::sizeHint() const
{
    // Measured as drawn: the advance of a line can fall short of what the wrapping
    // needs, which broke short titles onto two lines.
    int width = unwrappedWidth(titleFont(), m_title);
    if (showsDetail(m_detail))
        width = std::max(width, unwrappedWidth(detailFont(), *m_detail));
    // Caps the preferred width, so longer texts wrap; the height below is then measured at the
    // capped width.
    width = std::min(width, 420);
    return QSize(width, heightForWidth(width));
}

QSize RowText::minimumSizeHint() const
{
    const int width = std::min(sizeHint().width(), 80);
    return QSize(width, heightForWidth(width));
}

void RowText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(titleFont());
    painter.setPen(Palette::text());
    painter.drawText(titleRect(width()), kWrap, m_title);
    if (showsDetail(m_detail)) {
        painter.setFont(detailFont());
        painter.setPen(m_detailColor.value_or(Palette::secondaryText()));
        painter.drawText(detailRect(width()), kWrap, *m_detail);
    }
}

} // namespace ovl
