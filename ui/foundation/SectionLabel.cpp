/*
 * Draws a one-line caption in upper case. The stored text stays as given and serves as the
 * accessible name; the size hint and the painting both pass it through shownText() and
 * captionFont(), so the measured width matches what is drawn. A caption wider than the widget ends
 * in an ellipsis.
 */
#include "ui/foundation/SectionLabel.h"

#include "ui/foundation/FoundationAccessibility.h"

#include "ui/foundation/Drawing.h"
#include "ui/foundation/Palette.h"

#include <QPainter>

#include <cmath>

namespace ovl {

namespace {
constexpr int kLeading = 4;
constexpr int kTop = 6;
} // namespace

SectionLabel::SectionLabel(const QString& text, QWidget* parent) : SchemeAware<QWidget>(parent)
{
    installFoundationAccessibility();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setText(text);
}

QFont SectionLabel::captionFont()
{
    QFont font = Drawing::systemFont(10.5, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    return font;
}

void SectionLabel::setText(const QString& text)
{
    m_text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize SectionLabel::sizeHint() const
{
    // Rounded up, never down: a caption a fraction of a point short is drawn cut.
    const QFontMetricsF metrics(captionFont());
    // Counts the left and top gaps that paintEvent() cuts off its drawing area. If one place
    // changes without the other, the caption is elided or clipped.
    return QSize(kLeading + static_cast<int>(std::ceil(metrics.horizontalAdvance(shownText(m_text)))),
                 kTop + static_cast<int>(std::ceil(metrics.height())));
}

void SectionLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(captionFont());
    painter.setPen(Palette::secondaryText());
    const QRect area = rect().adjusted(kLeading, kTop, 0, 0);
    const QString shown = painter.fontMetrics().elidedText(shownText(m_text), Qt::ElideRight, area.width());
    painter.drawText(area, Qt::AlignLeft | Qt::AlignTop, shown);
}

} // namespace ovl
